// The test certificates through openssl.
#include "tests/support/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cctype>

namespace {

// Makes keys and certificates by running the openssl program and notes each certificate's
// fingerprint. Each maker sets the output paths first, lets openssl create a fresh EC key, and
// ends with Fingerprint on the PEM file just written; the first step that fails ends it with
// false. Run merges openssl's error stream into `output`, so the message for a failed run carries
// openssl's own words. SignedBy needs an authority whose two files already exist.
bool Run(const QStringList& args, std::string& output, std::string& error) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForStarted(10000)) {
        error = "openssl cannot be started (Debian: the openssl package)";
        return false;
    }
    // openssl finds its input at an end at once, so a question it might ask cannot wait for an
    // answer.
    openssl.closeWriteChannel();
    openssl.waitForFinished(30000);
    output = openssl.readAll().toStdString();
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        error = "openssl " + args.join(QLatin1Char(' ')).toStdString() + " failed: " + output;
        return false;
    }
    return true;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The fingerprint as `openssl x509 -fingerprint -sha256` prints it, colons removed.
bool Fingerprint(CTestCertificate& c, std::string& error) {
    std::string output;
    if (!Run({"x509", "-noout", "-fingerprint", "-sha256", "-in", Q(c.m_strCert)}, output, error))
        return false;
    // Only what follows the '=' is filtered, because the label before it has letters and digits
    // that would pass as hex.
    const std::size_t eq = output.find('=');
    if (eq == std::string::npos) {
        error = "no fingerprint in: " + output;
        return false;
    }
    c.m_strSha256.clear();
    for (char ch : output.substr(eq + 1))
        if (std::isxdigit(static_cast<unsigned char>(ch))) c.m_strSha256 += ch;
    // SHA-256 has 32 bytes, hence 64 digits. Further output after the fingerprint would usually
    // add hex letters and be caught by this count.
    return c.m_strSha256.size() == 64;
}

// -nodes leaves the key file unencrypted, so neither making nor using it asks for a passphrase.
const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

namespace TestCertificates {

// A single openssl call writes both key and certificate. `cn` is placed behind "/CN=" in the
// subject, where a '/' would begin another field.
bool SelfSigned(const std::string& dir, const std::string& stem, const std::string& cn,
                const std::string& altNames, CTestCertificate& out, std::string& error) {
    out.m_strCert = dir + "/" + stem + ".pem";
    out.m_strKey = dir + "/" + stem + ".key";
    std::string output;
    QStringList args = {"req", "-x509"};
    args << kEcKey;
    args << "-keyout" << Q(out.m_strKey) << "-out" << Q(out.m_strCert) << "-days"
         << "30"
         << "-subj" << Q("/CN=" + cn) << "-addext" << Q("subjectAltName=" + altNames);
    return Run(args, output, error) && Fingerprint(out, error);
}

// The two extensions mark the certificate as one that may sign others; without them a verifier
// would refuse the chains SignedBy builds on it.
bool Authority(const std::string& dir, const std::string& stem, CTestCertificate& out,
               std::string& error) {
    out.m_strCert = dir + "/" + stem + ".pem";
    out.m_strKey = dir + "/" + stem + ".key";
    std::string output;
    QStringList args = {"req", "-x509"};
    args << kEcKey;
    args << "-keyout" << Q(out.m_strKey) << "-out" << Q(out.m_strCert) << "-days"
         << "30"
         << "-subj"
         << "/CN=Kavex Test CA"
         << "-addext"
         << "basicConstraints=critical,CA:TRUE"
         << "-addext"
         << "keyUsage=critical,keyCertSign,cRLSign";
    return Run(args, output, error) && Fingerprint(out, error);
}

// Takes two openssl runs: the first makes the new key and a request, the second signs that request
// with the authority's key. The .csr and .ext files stay behind in `dir`.
bool SignedBy(const CTestCertificate& authority, const std::string& dir, const std::string& stem,
              const std::string& cn, const std::string& altNames, CTestCertificate& out,
              std::string& error) {
    out.m_strCert = dir + "/" + stem + ".pem";
    out.m_strKey = dir + "/" + stem + ".key";
    const std::string request = dir + "/" + stem + ".csr";
    // The alternative names travel in a file for the signing run, since `x509 -req` does not copy
    // a request's extensions by default.
    const std::string extensions = dir + "/" + stem + ".ext";
    QFile ext(Q(extensions));
    if (!ext.open(QIODevice::WriteOnly)) {
        error = "cannot write " + extensions;
        return false;
    }
    ext.write(QByteArray::fromStdString("subjectAltName=" + altNames + "\n"));
    // Closed before openssl starts, so that the buffered line is really in the file.
    ext.close();
    std::string output;
    QStringList args = {"req", "-new"};
    args << kEcKey;
    args << "-keyout" << Q(out.m_strKey) << "-out" << Q(request) << "-subj" << Q("/CN=" + cn);
    if (!Run(args, output, error)) return false;
    // -CAcreateserial makes the authority's serial number file when there is none yet, which is
    // the case at its first signing.
    args = QStringList{"x509",
                       "-req",
                       "-in",
                       Q(request),
                       "-CA",
                       Q(authority.m_strCert),
                       "-CAkey",
                       Q(authority.m_strKey),
                       "-CAcreateserial",
                       "-days",
                       "30",
                       "-extfile",
                       Q(extensions),
                       "-out",
                       Q(out.m_strCert)};
    return Run(args, output, error) && Fingerprint(out, error);
}

}  // namespace TestCertificates
