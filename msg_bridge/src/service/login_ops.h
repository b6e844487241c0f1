#pragma once

// Service functions of the IM client: each binds one static callback and
// makes one SDK call with an empty JSON extension.

#include <nim/nim_records.h>

#include <string>

namespace nim_lumoraedu {

namespace LoginOps {
// Initialises the client SDK with the application key, data folder, empty
// installation folder and configuration; the SDK's answer.
bool Init(const std::string &appKey, const std::string &dataFolder, const std::string &installFolder,
          const nim::SDKConfig &config);
// Registers the standing login callbacks: automatic relogin, kick-out,
// disconnect, multi-spot notice, kick-other-client result.
void RegCallbacks();
void Login(const std::string &appKey, const std::string &account, const std::string &password);
void Relogin();
void Logout(nim::NIMLogoutType type);
int GetLoginState();
// Any state but "not logged in": a login under way counts as logged in.
bool IsLoggedIn();
// Releases the stored client callbacks and cleans the client SDK up.
void Cleanup();
} // namespace LoginOps

namespace GlobalOps {
void SetProxy(nim::NIMProxyType type, const std::string &host, int port, const std::string &user,
              const std::string &password);
} // namespace GlobalOps

} // namespace nim_lumoraedu
