/*
 * Runs one asynchronous WinHTTP GET and posts its outcome to a window; the message's LPARAM is a
 * heap HttpOutcome that the receiver then owns. StartHttpGet splits the URL, opens the session,
 * connection and request inside a RequestContext, sets time-outs, redirects and headers, and sends
 * the request. From there OnStatus moves the request along one asynchronous call per callback:
 * send, then headers, then data available, then read. Finish, guarded by the shared finished_
 * flag, posts the outcome and closes the request handle. The closing callback then deletes the
 * context, and its destructor closes the connection and session.
 */
#include "update/HttpGet_win.h"

#include "win32/WideText.h"

namespace pellaro {

// Whoever sets `finished_` first closes the request handle, once: the
// outcome on WinHTTP's thread, or Cancel on the caller's.
void HttpRequest::Cancel() {
    // exchange returns the previous value, so only the first caller sees false. Once Finish has
    // run, Cancel does nothing.
    if (!finished_.exchange(true)) WinHttpCloseHandle(handle_);
}

// Lives from the start of the request until WinHTTP closes its handle; the
// callbacks run on WinHTTP's threads and touch nothing else.
struct RequestContext {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    // Shared with the caller, so that Cancel still works after the context is deleted.
    std::shared_ptr<HttpRequest> shared = std::make_shared<HttpRequest>();
    HWND window = nullptr;
    UINT message = 0;
    WPARAM tag = 0;
    size_t maxBodyBytes = 0;
    // Each read takes at most 256 bytes.
    char buffer[256] = {};
    // Owned here until Finish hands it over, and null after that.
    HttpOutcome* outcome = new HttpOutcome();

    // After Finish, outcome is null and deleting it does nothing. The request handle is closed
    // elsewhere, by Finish or Cancel.
    ~RequestContext() {
        delete outcome;
        if (connection) WinHttpCloseHandle(connection);
        if (session) WinHttpCloseHandle(session);
    }

    bool Finished() const { return shared->finished_; }
    // Gives Cancel the request handle; this is called once the request has been opened.
    void Opened() { shared->handle_ = request; }

    // Hands the outcome to the window once, then lets the request go.
    void Finish(DWORD error) {
        if (shared->finished_.exchange(true)) return;
        outcome->error = error;
        // A reply that is too long arrives with tooLong set and an empty body.
        if (outcome->tooLong) outcome->body.clear();
        HttpOutcome* posted = outcome;
        outcome = nullptr;
        // If posting fails, for example because the window is gone, nobody else will free the
        // outcome, so it is deleted here.
        if (!PostMessageW(window, message, tag, reinterpret_cast<LPARAM>(posted))) delete posted;
        // Closing the handle leads to the handle-closing callback, which deletes this context, so
        // nothing of the context is touched after this call.
        WinHttpCloseHandle(request);
    }

    void ReadMore() {
        // The result arrives later as DATA_AVAILABLE, or as REQUEST_ERROR.
        if (!WinHttpQueryDataAvailable(request, nullptr)) Finish(GetLastError());
    }
};

namespace {

void CALLBACK OnStatus(HINTERNET, DWORD_PTR contextValue, DWORD status, LPVOID info,
                       DWORD infoLength) {
    auto* context = reinterpret_cast<RequestContext*>(contextValue);
    // Callbacks with no context value come from a request that was never sent.
    if (!context) return;
    // Once the outcome is handed over, only the handle's closing matters:
    // a cancelled operation may still report in.
    if (context->Finished() && status != WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) return;
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!WinHttpReceiveResponse(context->request, nullptr)) context->Finish(GetLastError());
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
            wchar_t reason[256] = {};
            // The size is in bytes, with one wide character kept back for the terminator.
            DWORD size = sizeof reason - sizeof(wchar_t);
            if (WinHttpQueryHeaders(context->request, WINHTTP_QUERY_STATUS_TEXT,
                                    WINHTTP_HEADER_NAME_BY_INDEX, reason, &size,
                                    WINHTTP_NO_HEADER_INDEX)) {
                // If the query fails, the reason stays empty.
                context->outcome->reason = Narrow(reason);
            }
            context->ReadMore();
            break;
        }
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
            const DWORD available = *static_cast<DWORD*>(info);
            // Zero bytes available means the body has ended, which counts as success.
            if (available == 0) {
                context->Finish(0);
                break;
            }
            // With 1000 bytes available, 256 are read, and ReadMore then asks again.
            const DWORD chunk =
                available < sizeof context->buffer ? available : sizeof context->buffer;
            if (!WinHttpReadData(context->request, context->buffer, chunk, nullptr)) {
                context->Finish(GetLastError());
            }
            break;
        }
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            if (infoLength == 0) {
                context->Finish(0);
                break;
            }
            context->outcome->body.append(static_cast<const char*>(info), infoLength);
            // With a bound of 1000, the fourth full chunk brings the body to 1024 bytes, and
            // reading stops.
            if (context->outcome->body.size() > context->maxBodyBytes) {
                // Past the bound the reply is no version: stop reading.
                context->outcome->tooLong = true;
                context->Finish(0);
                break;
            }
            context->ReadMore();
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            context->Finish(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError);
            break;
        // This is the last callback for the request, so the context goes here, and with it the
        // connection and session.
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: delete context; break;
        default: break;
    }
}

}  // namespace

// A throwaway session, opened only to see whether the protocol option is accepted.
bool OffersTls12() {
    HINTERNET session = WinHttpOpen(L"Mozilla/5.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return false;
    DWORD protocols = kSecureProtocols;
    const bool accepted =
        WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    WinHttpCloseHandle(session);
    return accepted;
}

bool IsSecureChannelFailure(DWORD error) { return error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR; }

std::shared_ptr<HttpRequest> StartHttpGet(const std::string& address,
                                          const HttpRequestSettings& settings, HWND window,
                                          UINT message, WPARAM tag) {
    std::wstring url = Widen(address);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    wchar_t extra[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = ARRAYSIZE(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = ARRAYSIZE(path);
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = ARRAYSIZE(extra);
    // The path and the extra information, which is the query such as "?a=1", are joined again when
    // the request is opened.
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return nullptr;

    auto* context = new RequestContext();
    context->window = window;
    context->message = message;
    context->tag = tag;
    context->maxBodyBytes = settings.maxBodyBytes;
    // An asynchronous session with no proxy.
    context->session =
        WinHttpOpen(L"Mozilla/5.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (context->session) {
        const int timeout = static_cast<int>(settings.timeoutMs);
        // The same time-out applies to name resolution, connection, sending and receiving.
        WinHttpSetTimeouts(context->session, timeout, timeout, timeout, timeout);
        // Refused by a WinHTTP that knows no TLS 1.2: its defaults stay.
        DWORD protocols = kSecureProtocols;
        WinHttpSetOption(context->session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                         sizeof protocols);
        context->connection = WinHttpConnect(context->session, host, parts.nPort, 0);
    }
    // Each step runs only when the one before it succeeded. Any failure leaves request null, and
    // the destructor closes whatever was opened.
    if (context->connection) {
        // The port comes from the URL split above, and https adds the secure flag.
        const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
        context->request = WinHttpOpenRequest(
            context->connection, L"GET", (std::wstring(path) + extra).c_str(), L"HTTP/1.1",
            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure);
    }
    if (!context->request) {
        delete context;
        return nullptr;
    }
    context->Opened();
    // Windows does not bound the wait for the response headers by the
    // time-outs above; this option does.
    DWORD value = settings.timeoutMs;
    WinHttpSetOption(context->request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &value,
                     sizeof value);
    value = settings.maxRedirects;
    WinHttpSetOption(context->request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &value,
                     sizeof value);
    // No cookies are sent and no credentials are offered.
    value = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    WinHttpSetOption(context->request, WINHTTP_OPTION_DISABLE_FEATURE, &value, sizeof value);
    WinHttpAddRequestHeaders(
        context->request,
        L"Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8\r\n"
        L"Accept-Language: fr,fr-fr;q=0.8,en-us;q=0.5,en;q=0.3",
        static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    const std::shared_ptr<HttpRequest> shared = context->shared;
    // The callback is set on the request with the handle notifications as well, so that
    // HANDLE_CLOSING arrives and deletes the context.
    WinHttpSetStatusCallback(context->request, OnStatus,
                             WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                             0);
    // The context is given to WinHTTP here, so only callbacks after this call carry it.
    if (!WinHttpSendRequest(context->request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, reinterpret_cast<DWORD_PTR>(context))) {
        // Not started: the request handle closes without a callback context.
        HINTERNET request = context->request;
        context->request = nullptr;
        WinHttpCloseHandle(request);
        // No callback will delete the context, so it is deleted here.
        delete context;
        return nullptr;
    }
    // Copied before the request can end: the context may be gone at once.
    return shared;
}

}  // namespace pellaro
