/*
 * Runs a small HTTPS server on one worker thread. The constructor builds the certificates, the TLS
 * context and a loopback listener, and starts the thread last, so the thread finds all of it
 * ready. Serve polls for clients and hands each to Answer, which shakes hands, records the
 * request, waits while replies are held and writes the fixed reply. The test's thread and the
 * worker share atomic flags and counters, and a mutex guards the request list. Waits on a client
 * are cut into short socket timeouts, so the stop flag is noticed soon.
 */
#include "HttpsTestServer.h"

#include "Deadline.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <pthread.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// Everything the server needs is made at construction: two authorities (the test's and a stranger's),
// each an EC P-256 key with a self-signed certificate, and a server certificate for 127.0.0.1 signed
// by the one asked for. Keys live only in memory; the only file is the test authority's certificate.

namespace test_support
{

namespace
{

// The deleters let unique_ptr drop OpenSSL's references, so a constructor that throws halfway
// still frees the keys and certificates made so far.
struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

// Takes the earliest entry from OpenSSL's error queue, which belongs to the calling thread: call
// it straight after the failed call, on the same thread.
[[noreturn]] void Fail(const char* what)
{
    char reason[256] = {};
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    throw std::runtime_error(std::string("HttpsTestServer: ") + what + ": " + reason);
}

Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        Fail("cannot make a key");
    return key;
}

// `value` is text in OpenSSL's configuration syntax, and the context tells it whose keys to read.
// "hash" is computed from the certificate's own public key, and "keyid:always" copies the issuer's
// key identifier, so both must be in place before the call.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(certificate, extension, -1))
        Fail("cannot add a certificate extension");
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

/// A certificate for `subjectKey` named `commonName`, signed by `issuerKey` (itself when no issuer
/// certificate is given: a self-signed authority).
CertificatePtr NewCertificate(EVP_PKEY* subjectKey, const char* commonName, EVP_PKEY* issuerKey, X509* issuer,
                           long serial, const char* subjectAltName = "IP:127.0.0.1,DNS:localhost")
{
    CertificatePtr certificate(X509_new());
    X509* c = certificate.get();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from an hour ago until a day from now, so a certificate already holds at its first
    // handshake.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
    X509_set_pubkey(c, subjectKey);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Torvane tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    const bool isAuthority = issuer == nullptr;
    X509* signer = isAuthority ? c : issuer;
    // The subject name must be complete by now: an authority is its own signer and copies its
    // issuer name from it.
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    AddExtension(c, signer, NID_subject_key_identifier, "hash");
    if (isAuthority)
    {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        AddExtension(c, signer, NID_authority_key_identifier, "keyid:always");
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(c, signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(c, signer, NID_subject_alt_name, subjectAltName);
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!X509_sign(c, issuerKey, EVP_sha256()))
        Fail("cannot sign a certificate");
    return certificate;
}

std::string MakeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "torvane-https-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so `pattern` becomes the path of the new
    // folder.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("HttpsTestServer: cannot make a temporary folder");
    return pattern;
}

void WritePem(X509* certificate, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        throw std::runtime_error("HttpsTestServer: cannot write " + path);
    // The result is kept until the file is closed, so a failed write doesn't leave the handle
    // open.
    const bool isWritten = PEM_write_X509(file, certificate) == 1;
    std::fclose(file);
    if (!isWritten)
        Fail("cannot write the authority's certificate");
}

void SetSocketTimeouts(int socket, int milliseconds)
{
    // Splits milliseconds into seconds and microseconds: 20 gives {0, 20000}, 1500 gives {1,
    // 500000}. A call that runs out of time fails with EAGAIN, which the loops below treat as "try
    // again".
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

/// Reads one request (headers and a Content-Length body). Gives up when the client hangs up, when
/// `isStopping` is set, or (a client that hangs) at the deadline.
std::string ReadRequest(SSL* ssl, const std::atomic<bool>& isStopping)
{
    std::string data;
    for (const Deadline deadline; !deadline.HasPassed() && !isStopping;)
    {
        // The blank line may arrive in pieces, so the whole of `data` is searched again after each
        // read.
        const std::size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos)
        {
            std::size_t length = 0;
            const std::size_t at = data.find("Content-Length: ");
            // A match beyond the headers belongs to the body and is ignored; 16 is the length of
            // "Content-Length: ". Without the header the length stays 0 and the request ends at
            // the blank line.
            if (at != std::string::npos && at < end)
                length = std::strtoul(data.c_str() + at + 16, nullptr, 10);
            // With the headers ending at offset 120 and a length of 30, the request is whole at
            // 120 + 4 + 30 = 154 bytes.
            if (data.size() >= end + 4 + length)
                break;
        }
        char buffer[4096];
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0)
        {
            const int error = SSL_get_error(ssl, got);
            // Only the socket timeout ran out: go round again, which checks the stop flag and the
            // deadline. Any other error ends the reading.
            if (error == SSL_ERROR_WANT_READ || (error == SSL_ERROR_SYSCALL && errno == EAGAIN))
                continue;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(got));
    }
    // May be empty or cut short if the client left early; Answer leaves out only the empty ones.
    return data;
}

} // namespace

// Defined here so that the header needs no OpenSSL types. The context holds its own references to
// the certificates and the key, so freeing it before the members is fine.
struct HttpsTestServer::Tls
{
    Key authorityKey;
    CertificatePtr authority;
    Key strangerKey;
    CertificatePtr stranger;
    Key serverKey;
    CertificatePtr serverCertificate;
    SSL_CTX* context = nullptr;

    ~Tls()
    {
        if (context)
            SSL_CTX_free(context);
    }
};

HttpsTestServer::HttpsTestServer(std::string serverReply, Certificate certificate, bool isHoldingReplies)
    : tls(std::make_unique<Tls>()), reply(std::move(serverReply)), isHolding(isHoldingReplies)
{
    tls->authorityKey = NewKey();
    tls->authority = NewCertificate(tls->authorityKey.get(), "Torvane test authority", tls->authorityKey.get(),
                                    nullptr, 1);
    tls->strangerKey = NewKey();
    tls->stranger = NewCertificate(tls->strangerKey.get(), "Somebody else's authority", tls->strangerKey.get(),
                                   nullptr, 1);
    tls->serverKey = NewKey();
    const bool isTrusted = certificate != Certificate::SIGNED_BY_STRANGER;
    const bool isForUs = certificate != Certificate::FOR_ANOTHER_HOST;
    tls->serverCertificate = NewCertificate(
        tls->serverKey.get(), isForUs ? "127.0.0.1" : "other.example",
        isTrusted ? tls->authorityKey.get() : tls->strangerKey.get(), isTrusted ? tls->authority.get() : tls->stranger.get(),
        2, isForUs ? "IP:127.0.0.1,DNS:localhost" : "DNS:other.example");

    folder = MakeTemporaryFolder();
    authorityFile = folder + "/test-authority.pem";
    WritePem(tls->authority.get(), authorityFile);

    tls->context = SSL_CTX_new(TLS_server_method());
    if (!tls->context || SSL_CTX_use_certificate(tls->context, tls->serverCertificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(tls->context, tls->serverKey.get()) != 1 ||
        SSL_CTX_add1_chain_cert(tls->context, isTrusted ? tls->authority.get() : tls->stranger.get()) != 1)
        Fail("cannot set up the server's TLS");
    SSL_CTX_set_min_proto_version(tls->context, TLS1_2_VERSION);

    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, for Url.
    address.sin_port = 0;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
        throw std::runtime_error("HttpsTestServer: cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // `port` is set before the thread starts and not changed later, so Url needs no lock.
    worker = std::thread([this] { Serve(); });
}

HttpsTestServer::~HttpsTestServer()
{
    // The stop flag goes up before Release: an Answer woken from holding then sees it and skips
    // the reply.
    isStopping = true;
    Release();
    if (worker.joinable())
        worker.join();
    // Closed only after the join, because the worker polls and accepts on this socket until it
    // ends.
    if (listener >= 0)
        close(listener);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string HttpsTestServer::JsonReply(int status, const std::string& body, const std::string& reason)
{
    // The length is the body's size in bytes, 2 for "{}". "Connection: close" matches Answer,
    // which sends one reply per connection.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\n"
           "Content-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n" +
           body;
}

std::string HttpsTestServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> HttpsTestServer::Requests()
{
    // Returns a copy made under the lock, so the caller can read it while the worker adds more.
    std::lock_guard lock(mutex);
    return requests;
}

void HttpsTestServer::Serve()
{
    // A client that gives up (a refused certificate) closes its end; writing to it raises SIGPIPE in
    // the writing thread, which here only makes the write fail.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!isStopping)
    {
        pollfd waiting{listener, POLLIN, 0};
        // The 20 ms limit is how often an idle server looks at the stop flag, and so about how
        // long the destructor waits for it.
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ++connections;
        // Must come before Answer: without timeouts a silent client would block SSL_accept or
        // SSL_read, and the stop flag and deadlines would go unchecked.
        SetSocketTimeouts(client, 20);
        Answer(client);
        close(client);
    }
}

void HttpsTestServer::Answer(int client)
{
    SSL* ssl = SSL_new(tls->context);
    SSL_set_fd(ssl, client);
    // The handshake is retried through the short socket timeouts until the client finishes or gives
    // up: a client on a loaded machine may take its time.
    int accepted = 0;
    for (const Deadline deadline; !deadline.HasPassed() && !isStopping;)
    {
        accepted = SSL_accept(ssl);
        if (accepted == 1)
            break;
        const int error = SSL_get_error(ssl, accepted);
        if (!(error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
              (error == SSL_ERROR_SYSCALL && errno == EAGAIN)))
            break;
    }
    // SSL_get_error also looks at the thread's error queue, so entries left from the handshake
    // could make a later harmless timeout look fatal.
    ERR_clear_error();
    if (accepted == 1)
    {
        ++handshakes;
        std::string request = ReadRequest(ssl, isStopping);
        // A client that checks the host name after the handshake hangs up before it asks anything.
        if (!request.empty())
        {
            // The lock ends with this block, before any holding, so a test can read the request
            // while its reply is still held.
            std::lock_guard lock(mutex);
            requests.push_back(std::move(request));
        }
        for (const Deadline deadline; isHolding && !isStopping && !deadline.HasPassed();)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!isStopping)
        {
            std::size_t sent = 0;
            for (const Deadline deadline; sent < reply.size() && !isStopping && !deadline.HasPassed();)
            {
                // After a timeout `sent` is unchanged, so the retry passes the same pointer and
                // length, as OpenSSL requires by default.
                const int wrote = SSL_write(ssl, reply.data() + sent, static_cast<int>(reply.size() - sent));
                if (wrote > 0)
                    sent += static_cast<std::size_t>(wrote);
                else if (const int error = SSL_get_error(ssl, wrote);
                         !(error == SSL_ERROR_WANT_WRITE || (error == SSL_ERROR_SYSCALL && errno == EAGAIN)))
                    break; // the client has gone
            }
            // Tells the client that the reply ended on purpose and was not cut off.
            SSL_shutdown(ssl);
        }
    }
    ERR_clear_error();
    // Doesn't close the socket, since SSL_set_fd leaves that to the caller; Serve does it.
    SSL_free(ssl);
}

} // namespace test_support
