// An HTTP server on 127.0.0.1 for the update check's tests: each
// connection's request is recorded and answered by the test's handler. An
// empty answer holds the connection open without a word.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellaro::test {

class LoopbackServer {
public:
    // Gets the request text and its number (from 0); gives the whole reply.
    using Handler = std::function<std::string(const std::string& request, int number)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        int length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Address(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    }
    // Sends every reply a byte at a time, this long apart: a server that
    // drips its reply.
    void Drip(DWORD millisecondsPerByte) { drip_ = millisecondsPerByte; }
    // Connections that began with a TLS handshake, refused as above.
    int TlsAttempts() const { return tlsAttempts_; }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    static std::string Reply(const std::string& status, const std::string& body,
                             const std::string& headers = "") {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void Run() {
        int number = 0;
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            timeval wait = {0, 100000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            // A client that stops reading a long reply (the update check
            // stops after 64 bytes) must not hold this thread in send().
            const DWORD sendTimeout = 5000;
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout),
                       sizeof sendTimeout);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, got);
                // A TLS handshake: answered as a plain HTTP server answers
                // it, with a reply the client cannot take for TLS.
                if (request.starts_with('\x16')) break;
            }
            if (request.starts_with('\x16')) {
                ++tlsAttempts_;
                const std::string refusal = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
                send(client, refusal.data(), static_cast<int>(refusal.size()), 0);
                shutdown(client, SD_SEND);
                closesocket(client);
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            const std::string reply = handler_(request, number++);
            if (reply.empty()) {
                while (!stop_) Sleep(50);  // never answers
            } else if (drip_ == 0) {
                send(client, reply.data(), static_cast<int>(reply.size()), 0);
            } else {
                for (size_t i = 0; i < reply.size() && !stop_; ++i) {
                    if (send(client, reply.data() + i, 1, 0) != 1) break;
                    Sleep(drip_);
                }
            }
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    Handler handler_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<DWORD> drip_{0};
    std::atomic<int> tlsAttempts_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace pellaro::test
