"""The demo accounts as the web API's tests set them up, and their sign-in."""

from web_api import store

# Each account's password in a test's store.
PASSWORDS = {role: {"password": "pw-" + role} for role, *_ in store.ACCOUNTS}


async def sign_in(test, http, base, role):
    """Signs `role` in at the web API at `base`; returns its token."""
    login = next(a[2] for a in store.ACCOUNTS if a[0] == role)
    async with http.post(base + "/api/login/standard",
                         data={"account": login,
                               "password": store.password_digest(PASSWORDS[role]["password"])}) as answer:
        result = await answer.json(content_type=None)
    test.assertEqual(result["status"], 0, result)
    return result["data"]["token"]
