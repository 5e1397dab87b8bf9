#pragma once

// A loopback stand-in for the online service: HTTPS on 127.0.0.1 (port 0) on
// OpenSSL's server API, certificates made on the spot, one connection at a
// time, a minimal HTTP/1.1 reader. Tests choose the certificate and how the
// reply goes wrong. Each connection is served on a thread of its own, so
// several requests can be in flight; a handler may answer each request by its
// bytes (see fakecloudstate.h for a service that keeps users and results).

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace FakeCloud {

// A listening socket on 127.0.0.1 with a port the system picks.
inline int ListenLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 16);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

struct tKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct tCertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using tKey = std::unique_ptr<EVP_PKEY, tKeyDeleter>;
using tCert = std::unique_ptr<X509, tCertDeleter>;

inline tKey NewKey() { return tKey(EVP_EC_gen("P-256")); }

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for key, signed by issuerKey (self-signed when issuer is null).
inline tCert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      const char* altNames, long validFromSeconds, long validToSeconds)
{
    static std::atomic<long> serial{1};
    tCert cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), validFromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validToSeconds);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (!issuer) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

enum class tLeaf { Good, OtherCA, WrongHost, Expired };

// The test CA (its PEM file for CANTORIX_CA_FILE) and the leaves.
class tCertificates {
public:
    tCertificates()
    {
        caKey = NewKey();
        ca = MakeCert(caKey.get(), "Cantorix Test CA", nullptr, nullptr, nullptr, -3600, 86400);
        otherKey = NewKey();
        otherCa = MakeCert(otherKey.get(), "Other CA", nullptr, nullptr, nullptr, -3600, 86400);
        leafKey = NewKey();
        caFile = std::filesystem::temp_directory_path() / ("cx_fakecloud_ca_" + std::to_string(::getpid()) + ".pem");
        FILE* file = std::fopen(caFile.c_str(), "w");
        PEM_write_X509(file, ca.get());
        std::fclose(file);
    }
    ~tCertificates() { std::filesystem::remove(caFile); }

    tCert Leaf(tLeaf kind) const
    {
        const char* good = "IP:127.0.0.1,DNS:localhost";
        switch (kind) {
        case tLeaf::Good: return MakeCert(leafKey.get(), "localhost", ca.get(), caKey.get(), good, -3600, 86400);
        case tLeaf::OtherCA:
            return MakeCert(leafKey.get(), "localhost", otherCa.get(), otherKey.get(), good, -3600, 86400);
        case tLeaf::WrongHost:
            return MakeCert(leafKey.get(), "elsewhere", ca.get(), caKey.get(), "DNS:elsewhere.invalid", -3600, 86400);
        case tLeaf::Expired:
            return MakeCert(leafKey.get(), "localhost", ca.get(), caKey.get(), good, -7200, -3600);
        }
        return nullptr;
    }

    tKey caKey, otherKey, leafKey;
    tCert ca, otherCa;
    std::filesystem::path caFile;
};

// How the service answers the next requests.
struct tBehaviour {
    int status = 200;
    std::string body = "<reply status=\"ok\" datetime=\"1\"/>";
    int delayMs = 0;          // before the reply
    bool closeMidBody = false; // sends the headers and half the body, then closes
    int trickleMs = 0;        // pause between bytes of the body
    bool hold = false;        // waits for tService::ReleaseHeld before the reply
};

class tService {
public:
    using tHandler = std::function<tBehaviour(const std::string& head, const std::string& body)>;

    tService(const tCertificates& certificates, tLeaf leaf) : m_leaf(certificates.Leaf(leaf))
    {
        // A client that gives up mid-reply must not end the test process.
        std::signal(SIGPIPE, SIG_IGN);
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_context, m_leaf.get());
        SSL_CTX_use_PrivateKey(m_context, certificates.leafKey.get());
        m_fd = ListenLoopback(port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~tService()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
        {
            std::lock_guard guard(m_lock);
            for (int client : m_clients)
                ::shutdown(client, SHUT_RDWR);
        }
        std::list<std::thread> workers;
        {
            std::lock_guard guard(m_lock);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers)
            worker.join();
        SSL_CTX_free(m_context);
    }

    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port) + "/api/1.0"; }
    // Speaks TLS up to 1.1 only, as an outdated server does.
    void OfferOnlyTls11()
    {
        SSL_CTX_set_security_level(m_context, 0);
        SSL_CTX_set_max_proto_version(m_context, TLS1_1_VERSION);
    }
    void Set(tBehaviour behaviour)
    {
        std::lock_guard guard(m_lock);
        m_behaviour = std::move(behaviour);
    }
    // Answers each request by its head and body instead of the set behaviour.
    void SetHandler(tHandler handler)
    {
        std::lock_guard guard(m_lock);
        m_handler = std::move(handler);
    }
    // No handler from now on; returns once no request is inside one, so what
    // the handler reaches may go away (requests a client gave up still arrive).
    void DropHandler()
    {
        std::unique_lock guard(m_lock);
        m_handler = nullptr;
        m_idle.wait(guard, [this] { return m_inHandler == 0; });
    }
    // The last request as received: head and body.
    std::string LastHead()
    {
        std::lock_guard guard(m_lock);
        return m_head;
    }
    std::string LastBody()
    {
        std::lock_guard guard(m_lock);
        return m_body;
    }
    // Requests read so far and replies held back just now.
    int Requests()
    {
        std::lock_guard guard(m_lock);
        return m_requests;
    }
    int Held()
    {
        std::lock_guard guard(m_lock);
        return m_held;
    }
    // Lets the replies held now go; a count lets that many go, held now or later.
    void ReleaseHeld(int count = -1)
    {
        {
            std::lock_guard guard(m_lock);
            m_releases += count < 0 ? m_held - m_releases : count;
        }
        m_wake.notify_all();
    }
    int port = 0;

private:
    void Serve()
    {
        for (;;) {
            int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            std::lock_guard guard(m_lock);
            if (m_stop) {
                ::close(client);
                return;
            }
            m_clients.insert(client);
            m_workers.emplace_back([this, client] {
                SSL* ssl = SSL_new(m_context);
                SSL_set_fd(ssl, client);
                if (SSL_accept(ssl) == 1)
                    Answer(ssl);
                SSL_free(ssl);
                std::lock_guard guard(m_lock);
                m_clients.erase(client);
                ::close(client);
            });
        }
    }

    // Waits until the reply may go; false when the service stops first.
    bool WaitForRelease()
    {
        std::unique_lock guard(m_lock);
        ++m_held;
        m_wake.wait(guard, [this] { return m_stop || m_releases > 0; });
        --m_held;
        if (m_stop)
            return false;
        --m_releases;
        return true;
    }

    bool Pause(int ms)
    {
        std::unique_lock guard(m_lock);
        return !m_wake.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_stop; });
    }

    void Answer(SSL* ssl)
    {
        std::string data;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0)
                return;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        std::string head = data.substr(0, headEnd);
        std::size_t length = 0;
        if (std::size_t at = head.find("Content-Length: "); at != std::string::npos)
            length = std::stoul(head.substr(at + 16));
        std::string body = data.substr(headEnd + 4);
        while (body.size() < length) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0)
                return;
            body.append(buffer, static_cast<std::size_t>(n));
        }
        tBehaviour behaviour;
        tHandler handler;
        {
            std::lock_guard guard(m_lock);
            m_head = head;
            m_body = body;
            ++m_requests;
            behaviour = m_behaviour;
            handler = m_handler;
            if (handler)
                ++m_inHandler;
        }
        if (handler) {
            struct tLeave {
                tService& s;
                ~tLeave()
                {
                    std::lock_guard guard(s.m_lock);
                    --s.m_inHandler;
                    s.m_idle.notify_all();
                }
            } leave{*this};
            behaviour = handler(head, body);
        }
        if (behaviour.hold && !WaitForRelease())
            return;
        if (behaviour.delayMs > 0 && !Pause(behaviour.delayMs))
            return;
        std::string reply = "HTTP/1.1 " + std::to_string(behaviour.status) + " X\r\nContent-Type: text/xml\r\n"
                            "Content-Length: " + std::to_string(behaviour.body.size()) +
                            "\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        std::string_view rest = behaviour.body;
        if (behaviour.closeMidBody) {
            SSL_write(ssl, rest.data(), static_cast<int>(rest.size() / 2));
            return;
        }
        if (behaviour.trickleMs > 0) {
            for (char c : rest) {
                SSL_write(ssl, &c, 1);
                if (!Pause(behaviour.trickleMs))
                    return;
            }
        } else if (!rest.empty()) {
            SSL_write(ssl, rest.data(), static_cast<int>(rest.size()));
        }
        SSL_shutdown(ssl);
    }

    tCert m_leaf;
    SSL_CTX* m_context = nullptr;
    int m_fd = -1;
    bool m_stop = false;   // under m_lock
    std::thread m_thread;
    std::list<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    int m_inHandler = 0;   // under m_lock
    tBehaviour m_behaviour;
    tHandler m_handler;
    std::string m_head, m_body;
    int m_requests = 0;
    int m_held = 0;
    long long m_releases = 0;
    std::set<int> m_clients;   // open connections, shut at stop
};

// A plain CONNECT proxy on 127.0.0.1: one tunnel at a time, relayed as it is.
class tConnectProxy {
public:
    tConnectProxy()
    {
        std::signal(SIGPIPE, SIG_IGN);
        m_fd = ListenLoopback(port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~tConnectProxy()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port = 0;
    std::atomic<int> tunnels{0};
    std::string lastConnect;   // the CONNECT line, read after the exchange

private:
    void Serve()
    {
        for (;;) {
            int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            Tunnel(client);
            ::close(client);
        }
    }

    void Tunnel(int client)
    {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1)
            head += c;
        lastConnect = head.substr(0, head.find("\r\n"));
        std::size_t colon = lastConnect.rfind(':');
        if (lastConnect.rfind("CONNECT 127.0.0.1:", 0) != 0 || colon == std::string::npos)
            return;
        int target = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(lastConnect.substr(colon + 1))));
        if (::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(target);
            return;
        }
        ++tunnels;
        const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        (void)::write(client, established, sizeof established - 1);
        pollfd fds[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        char buffer[4096];
        while (::poll(fds, 2, 5000) > 0) {
            int from = (fds[0].revents & (POLLIN | POLLHUP)) ? 0 : 1;
            ssize_t n = ::read(fds[from].fd, buffer, sizeof buffer);
            if (n <= 0 || ::write(fds[1 - from].fd, buffer, static_cast<std::size_t>(n)) != n)
                break;
        }
        ::close(target);
    }

    int m_fd = -1;
    std::thread m_thread;
};

}   // namespace FakeCloud
