#pragma once

// A local HTTPS server for the tests of code that talks to web services, with a certificate authority
// made for the test. The authority's certificate is written to a file of its own that only the test's
// requester is told to trust (WebRequest::Options::trustedCertificateAuthorityFileForTests); nothing
// turns certificate checks off, and nothing outside the test ever sees the authority.
//
//     test_support::HttpsTestServer server(test_support::HttpsTestServer::JsonReply(200, "{}"));
//     engine::WebRequest::Options options;
//     options.trustedCertificateAuthorityFileForTests = server.CertificateAuthorityFile();
//     engine::WebRequest requests(options);
//     requests.Post({server.Url("/reward/add"), ...}, ...);
//
// The server listens on 127.0.0.1 on a free port, serves one connection at a time on its own thread and
// answers every request with the same reply. Every wait ends when the client hangs up or the server
// stops, and at the latest at a generous deadline, so a broken client can't hang a test.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support
{

class HttpsTestServer
{
public:
    /// Which certificate the server shows.
    enum class Certificate
    {
        SIGNED_BY_TEST_AUTHORITY, ///< issued for 127.0.0.1 and localhost by the authority in the file
        SIGNED_BY_STRANGER,       ///< issued for 127.0.0.1 by another authority nobody trusts
        FOR_ANOTHER_HOST,         ///< issued by the test authority, but for "other.example" only
    };

    /// A server answering with `reply` (the whole HTTP reply: status line, headers, blank line, body).
    /// With `isHoldingReplies` each reply waits until `Release()` or the server's end (or, should
    /// neither come, test_support::HANG_SECONDS).
    explicit HttpsTestServer(std::string reply, Certificate certificate = Certificate::SIGNED_BY_TEST_AUTHORITY,
                             bool isHoldingReplies = false);
    /// Stops serving and removes the authority's file.
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    /// A complete reply with `status` and a JSON `body`.
    static std::string JsonReply(int status, const std::string& body, const std::string& reason = "OK");

    /// "https://127.0.0.1:<port>" + `path`.
    std::string Url(const std::string& path) const;
    /// The PEM file of the test's certificate authority.
    const std::string& CertificateAuthorityFile() const { return authorityFile; }
    /// Lets held replies go.
    void Release() { isHolding = false; }
    /// Every request received after a handshake, decrypted, in arrival order (connections that sent
    /// nothing are not listed).
    std::vector<std::string> Requests();
    /// Connections accepted (handshakes that failed included).
    int ConnectionCount() const { return connections; }
    /// Handshakes that completed on the server's side (a client may still refuse the certificate
    /// afterwards, as one checking the host name does).
    int HandshakeCount() const { return handshakes; }

private:
    struct Tls;

    void Serve();
    void Answer(int client);

    std::unique_ptr<Tls> tls;
    std::string reply;
    std::string folder;        // temporary folder of the authority's file
    std::string authorityFile; // its PEM
    std::atomic<bool> isHolding;
    std::atomic<bool> isStopping{false};
    std::atomic<int> connections{0};
    std::atomic<int> handshakes{0};
    int listener = -1;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::thread worker;
};

} // namespace test_support
