// The TLS texts: marked German texts with the facts as their values.
#include "net/TlsText.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr CSource kTlsSetting = KX_TR("Optionen > Server „Verschlüsselt (TLS)“");

std::string HostPort(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

CText ProblemText(ECertificateProblem problem, const std::string& host, const std::string& other) {
    switch (problem) {
        case ECertificateProblem::SelfSigned:
            return KX_TR(
                "Es ist selbst signiert: keine Zertifizierungsstelle aus dem Zertifikatsspeicher "
                "des Systems bestätigt es.");
        case ECertificateProblem::UnknownIssuer:
            return KX_TR("Sein Aussteller ist im Zertifikatsspeicher des Systems nicht bekannt.");
        case ECertificateProblem::Expired:
            return KX_TR("Es ist abgelaufen.");
        case ECertificateProblem::NotYetValid:
            return KX_TR("Es ist noch nicht gültig.");
        case ECertificateProblem::NameMismatch:
            return KX_TR("Es ist nicht für den Namen „%1“ ausgestellt.").Arg(host);
        case ECertificateProblem::Other:
            break;
    }
    return KX_TR("Es wurde abgelehnt: %1")
        .Arg(other.empty() ? CText(KX_TR("unbekannter Grund")) : CText::Value(other));
}

CText Facts(const CPeerCertificate& certificate) {
    return KX_TR(
               "Ausgestellt für: %1\r\nAusgestellt von: %2\r\nGültig von %3 bis %4\r\n"
               "SHA-256-Fingerabdruck:\r\n%5")
        .Arg(certificate.m_strSubject)
        .Arg(certificate.m_strIssuer)
        .Arg(certificate.m_strValidFrom)
        .Arg(certificate.m_strValidUntil)
        .Arg(TlsText::Fingerprint(certificate.m_strSha256));
}

CText Problems(const CPeerCertificate& certificate, const std::string& host) {
    CText text;
    for (ECertificateProblem problem : certificate.m_vProblems) {
        text += CText::Value("- ") + ProblemText(problem, host, certificate.m_strOtherProblem) +
                CText::Value("\r\n");
    }
    return text;
}

// What to check after a TLS attempt failed.
CText Check() {
    return KX_TR("\r\nSpricht der Server an diesem Port TLS? Bitte Port und %1 prüfen.")
        .Arg(kTlsSetting);
}

}  // namespace

namespace TlsText {

std::string Fingerprint(const std::string& sha256) {
    std::string text;
    for (std::size_t i = 0; i < sha256.size(); i += 2) {
        if (i > 0) text += i % 32 == 0 ? "\r\n" : ":";
        text += sha256.substr(i, 2);
    }
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

CText QuestionTitle(bool changed) {
    return changed ? KX_TR("Warnung: Zertifikat geändert")
                   : KX_TR("Zertifikat nicht vertrauenswürdig");
}

CText QuestionText(const std::string& host, int port, const CPeerCertificate& certificate,
                   const std::string& trusted) {
    const std::string where = HostPort(host, port);
    if (!trusted.empty()) {
        return KX_TR(
                   "WARNUNG: Der Server %1 zeigt ein anderes Zertifikat als das, dem Sie für ihn "
                   "vertraut haben.\r\nDie Verbindung wurde nicht hergestellt. Jemand könnte sich "
                   "als der Server ausgeben und Passwort und Links mitlesen – oder der Betreiber "
                   "hat das Zertifikat erneuert.\r\n\r\nBisher vertraut (SHA-256):\r\n%2\r\n\r\n"
                   "Das neue Zertifikat:\r\n%3%4\r\n\r\nVertrauen Sie dem neuen Zertifikat nur, "
                   "wenn der Betreiber des Servers den Wechsel und den Fingerabdruck bestätigt "
                   "hat. Es ersetzt dann das bisherige.\r\n\r\nDem neuen Zertifikat für %1 "
                   "vertrauen und verbinden? „Nein“ bricht die Verbindung ab.")
            .Arg(where)
            .Arg(Fingerprint(trusted))
            .Arg(Problems(certificate, host))
            .Arg(Facts(certificate));
    }
    return KX_TR(
               "Das Zertifikat des Servers %1 lässt sich nicht prüfen:\r\n%2\r\n%3\r\n\r\n"
               "Vertrauen Sie ihm nur, wenn Sie den Fingerabdruck mit dem des Servers verglichen "
               "haben (beim Betreiber erfragt, oder am Server mit openssl angezeigt). Es wird "
               "dann für Sie für %1 gespeichert und beim nächsten Verbinden ohne Nachfrage "
               "angenommen.\r\n\r\nDiesem Zertifikat vertrauen und verbinden? „Nein“ bricht die "
               "Verbindung ab.")
        .Arg(where)
        .Arg(Problems(certificate, host))
        .Arg(Facts(certificate));
}

CText FailureText(const std::string& host, int port, int error, const std::string& reason) {
    const std::string portText = std::to_string(port);
    switch (error) {
        case kErrorTlsNotTls:
            return KX_TR(
                       "Es konnte keine verschlüsselte Verbindung (TLS) hergestellt werden: Der "
                       "Server %1 antwortet an Port %2 unverschlüsselt.\r\nDer Server spricht dort "
                       "kein TLS. Setzen Sie einen TLS-Zugang wie stunnel vor den Server, oder "
                       "schalten Sie %3 aus (dann gehen Passwort und Links unverschlüsselt über "
                       "das Netz).")
                .Arg(host)
                .Arg(portText)
                .Arg(kTlsSetting);
        case kErrorTlsClosed:
            return KX_TR(
                       "Es konnte keine verschlüsselte Verbindung (TLS) hergestellt werden: Der "
                       "Server %1 hat die Verbindung an Port %2 während des TLS-Aufbaus beendet.")
                       .Arg(host)
                       .Arg(portText) +
                   Check();
        case kErrorTlsTimeout:
            return KX_TR(
                       "Zeitüberschreitung: Der Server %1 hat die Verbindung an Port %2 "
                       "angenommen, den TLS-Aufbau aber nicht rechtzeitig beantwortet.")
                       .Arg(host)
                       .Arg(portText) +
                   Check();
        default:
            break;
    }
    return KX_TR(
               "Es konnte keine verschlüsselte Verbindung (TLS) zum Server %1 an Port %2 "
               "hergestellt werden.\r\nGrund: %3\r\nDer Client verlangt TLS 1.2 oder neuer.")
               .Arg(host)
               .Arg(portText)
               .Arg(reason.empty() ? CText(KX_TR("unbekannt")) : CText::Value(reason)) +
           Check();
}

CText TlsServerText(const std::string& host, int port) {
    return KX_TR(
               "Der Server %1 antwortet an Port %2 verschlüsselt (TLS), die Verbindung ist aber "
               "unverschlüsselt.\r\nSchalten Sie %3 ein und verbinden Sie erneut. (Die Anmeldung "
               "ist dabei unverschlüsselt gesendet worden.)")
        .Arg(host)
        .Arg(std::to_string(port))
        .Arg(kTlsSetting);
}

CText LoginUnansweredText(bool tls) {
    if (tls) {
        return KX_TR(
            "Der Server hat die verschlüsselte Verbindung beendet, ohne auf die Anmeldung zu "
            "antworten.\r\nSteht ein TLS-Zugang (etwa stunnel) vor dem Server, ist vielleicht der "
            "Server dahinter nicht erreichbar.");
    }
    return KX_TR(
               "Der Server hat die Verbindung beendet, ohne auf die Anmeldung zu antworten.\r\n"
               "Spricht der Server TLS (etwa hinter stunnel), schalten Sie %1 ein.")
        .Arg(kTlsSetting);
}

}  // namespace TlsText
