#pragma once

// The C surface of the embedded web engine: the entry points a window binds by
// name after loading "libwke.so" from the program folder. Every call runs on
// the GUI thread and every callback comes back on it, inside the engine's
// event handling (never from another thread).

#ifdef __cplusplus
extern "C" {
#endif

// A web window created by wkeCreateWebWindow; null when creation failed.
typedef struct wkeWebWindow *wkeWebView;
// Engine settings; the client passes none.
typedef struct wkeSettings wkeSettings;

// Window types of wkeCreateWebWindow. A control window lives inside its
// parent and moves with it.
enum wkeWindowType { WKE_WINDOW_TYPE_POPUP = 0, WKE_WINDOW_TYPE_TRANSPARENT = 1, WKE_WINDOW_TYPE_CONTROL = 2 };

// Commands of wkePerformCookieCommand.
enum wkeCookieCommand { wkeCookieCommandClearAllCookies = 0 };

// Called before the window loads an address (a navigation, a redirect or a
// link). `url` is UTF-8 and NUL-terminated. Returning true means the caller has
// taken the address over and the window does not load it.
typedef bool (*wkeLoadUrlBeginCallback)(void *param, const char *url);

// Called once per cookie the engine holds. `expires` points to the expiry in
// seconds since 1970-01-01 UTC, or is null for a session cookie. The return
// value is ignored.
typedef bool (*wkeCookieVisitor)(void *params, const char *name, const char *value, const char *domain,
                                 const char *path, int secure, int httpOnly, const long long *expires);

// Prepares the engine; may be called again (later calls change nothing).
void wkeInitializeEx(const wkeSettings *settings);
// `parent` is the QWidget that hosts the window (the engine runs in-process).
wkeWebView wkeCreateWebWindow(int type, void *parent, int x, int y, int width, int height);
void wkeDestroyWebWindow(wkeWebView webView);
void wkeOnLoadUrlBegin(wkeWebView webView, wkeLoadUrlBeginCallback callback, void *param);
void wkeSetCookieEnabled(wkeWebView webView, bool enable);
void wkePerformCookieCommand(int command);
void wkeLoadURL(wkeWebView webView, const char *url);
void wkeShowWindow(wkeWebView webView, bool show);
// Calls `visitor` for each cookie before it returns.
void wkeVisitAllCookie(void *params, wkeCookieVisitor visitor);

#ifdef __cplusplus
}
#endif
