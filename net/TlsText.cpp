// The TLS texts, in Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s,
// \x84 and \x93 the German quotation marks, \x96 the dash.
#include "net/TlsText.h"

#include <algorithm>
#include <cctype>

namespace {

// Shared by the failure texts and the plain-connection texts, so they all name the same menu path.
// It is a char array, not a std::string: a literal cannot be added to it directly, so one operand
// of the first + must already be a std::string.
const char kTlsSetting[] =
    "Optionen > Server \x84Verschl\xFC"
    "sselt (TLS)\x93";

std::string HostPort(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// Gives one sentence per problem. `host` goes only into the NameMismatch text and `other` only
// into the last one. Other breaks out of the switch to the return below it, which also catches a
// value outside the enum.
std::string ProblemText(ECertificateProblem problem, const std::string& host,
                        const std::string& other) {
    switch (problem) {
        case ECertificateProblem::SelfSigned:
            return "Es ist selbst signiert: keine Zertifizierungsstelle aus dem "
                   "Zertifikatsspeicher des Systems best\xE4tigt es.";
        case ECertificateProblem::UnknownIssuer:
            return "Sein Aussteller ist im Zertifikatsspeicher des Systems nicht bekannt.";
        case ECertificateProblem::Expired:
            return "Es ist abgelaufen.";
        case ECertificateProblem::NotYetValid:
            return "Es ist noch nicht g\xFCltig.";
        case ECertificateProblem::NameMismatch:
            return "Es ist nicht f\xFCr den Namen \x84" + host + "\x93 ausgestellt.";
        case ECertificateProblem::Other:
            break;
    }
    return "Es wurde abgelehnt: " + (other.empty() ? std::string("unbekannter Grund") : other);
}

// Ends without a line break, so each caller adds its own spacing. The fingerprint starts on a
// fresh line because it is itself two lines long.
std::string Facts(const CPeerCertificate& certificate) {
    return "Ausgestellt f\xFCr: " + certificate.m_strSubject +
           "\r\nAusgestellt von: " + certificate.m_strIssuer + "\r\nG\xFCltig von " +
           certificate.m_strValidFrom + " bis " + certificate.m_strValidUntil +
           "\r\nSHA-256-Fingerabdruck:\r\n" + TlsText::Fingerprint(certificate.m_strSha256);
}

// Every entry ends in a line break. With no problems the result is empty, which happens when a
// certificate checks out but differs from the one trusted before.
std::string Problems(const CPeerCertificate& certificate, const std::string& host) {
    std::string text;
    for (ECertificateProblem problem : certificate.m_vProblems)
        text += "- " + ProblemText(problem, host, certificate.m_strOtherProblem) + "\r\n";
    return text;
}

}  // namespace

namespace TlsText {

// Walks the digits two at a time and puts the separator before each pair except the first. 64
// digits give 32 pairs on two lines; an empty string stays empty.
std::string Fingerprint(const std::string& sha256) {
    std::string text;
    for (std::size_t i = 0; i < sha256.size(); i += 2) {
        // i counts digits, so 32 of them are sixteen pairs: i = 2 to 30 get a colon, i = 32 the
        // line break in its place, i = 34 to 62 a colon again. Without the test for i > 0 the text
        // would open with a line break, as 0 % 32 is 0 too.
        if (i > 0) text += i % 32 == 0 ? "\r\n" : ":";
        text += sha256.substr(i, 2);
    }
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold. Colons and line breaks pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// AskAboutCertificate passes !trusted.empty(), the same test QuestionText makes, so title and text
// agree on which case it is.
std::string QuestionTitle(bool changed) {
    return changed ? "Warnung: Zertifikat ge\xE4ndert" : "Zertifikat nicht vertrauensw\xFCrdig";
}

std::string QuestionText(const std::string& host, int port, const CPeerCertificate& certificate,
                         const std::string& trusted) {
    const std::string where = HostPort(host, port);
    // A fingerprint here means a mismatch: OnSocketCertificate accepts a matching certificate
    // before any question is built.
    if (!trusted.empty()) {
        std::string text =
            "WARNUNG: Der Server " + where +
            " zeigt ein anderes Zertifikat als das, dem Sie f\xFCr ihn vertraut haben.\r\n"
            "Die Verbindung wurde nicht hergestellt. Jemand k\xF6nnte sich als der Server "
            "ausgeben und Passwort und Links mitlesen \x96 oder der Betreiber hat das "
            "Zertifikat erneuert.\r\n\r\nBisher vertraut (SHA-256):\r\n" +
            Fingerprint(trusted) + "\r\n\r\nDas neue Zertifikat:\r\n" +
            Problems(certificate, host) + Facts(certificate) +
            "\r\n\r\nVertrauen Sie dem neuen Zertifikat nur, wenn der Betreiber des Servers den "
            "Wechsel und den Fingerabdruck best\xE4tigt hat. Es ersetzt dann das bisherige.\r\n\r\n"
            "Dem neuen Zertifikat f\xFCr " +
            where + " vertrauen und verbinden? \x84Nein\x93 bricht die Verbindung ab.";
        return text;
    }
    // Problems already ends in a line break, so the one added after it leaves a blank line before
    // the facts. The literals are split after \xFC and \xE4 because a hex escape takes in every
    // hex digit that follows, and the f of "fen" or the c of "chsten" would become part of it.
    return "Das Zertifikat des Servers " + where +
           " l\xE4sst sich nicht pr\xFC"
           "fen:\r\n" +
           Problems(certificate, host) + "\r\n" + Facts(certificate) +
           "\r\n\r\nVertrauen Sie ihm nur, wenn Sie den Fingerabdruck mit dem des Servers "
           "verglichen haben (beim Betreiber erfragt, oder am Server mit openssl angezeigt). Es "
           "wird dann f\xFCr Sie f\xFCr " +
           where +
           " gespeichert und beim n\xE4"
           "chsten Verbinden ohne Nachfrage angenommen.\r\n\r\n"
           "Diesem Zertifikat vertrauen und verbinden? \x84Nein\x93 bricht die Verbindung ab.";
}

std::string FailureText(const std::string& host, int port, int error, const std::string& reason) {
    // Opens with a line break so it can be appended straight to a finished sentence. The
    // kErrorTlsNotTls text leaves it out, having its own advice.
    const std::string check = std::string(
                                  "\r\nSpricht der Server an diesem Port TLS? Bitte Port "
                                  "und ") +
                              kTlsSetting +
                              " pr\xFC"
                              "fen.";
    switch (error) {
        case kErrorTlsNotTls:
            return "Es konnte keine verschl\xFC"
                   "sselte Verbindung (TLS) hergestellt werden: Der "
                   "Server " +
                   host + " antwortet an Port " + std::to_string(port) +
                   " unverschl\xFC"
                   "sselt.\r\nDer Server spricht dort kein TLS. Setzen Sie einen "
                   "TLS-Zugang wie stunnel vor den Server, oder schalten Sie " +
                   kTlsSetting +
                   " aus (dann gehen Passwort und Links unverschl\xFC"
                   "sselt \xFC"
                   "ber das Netz).";
        case kErrorTlsClosed:
            return "Es konnte keine verschl\xFC"
                   "sselte Verbindung (TLS) hergestellt werden: Der "
                   "Server " +
                   host + " hat die Verbindung an Port " + std::to_string(port) +
                   " w\xE4hrend des TLS-Aufbaus beendet." + check;
        case kErrorTlsTimeout:
            return "Zeit\xFC"
                   "berschreitung: Der Server " +
                   host + " hat die Verbindung an Port " + std::to_string(port) +
                   " angenommen, den TLS-Aufbau aber nicht rechtzeitig beantwortet." + check;
        // kErrorTlsFailed arrives here, as does any code without a case of its own; only this text
        // uses `reason`.
        default:
            break;
    }
    return "Es konnte keine verschl\xFC"
           "sselte Verbindung (TLS) zum Server " +
           host + " an Port " + std::to_string(port) + " hergestellt werden.\r\nGrund: " +
           (reason.empty() ? std::string("unbekannt") : reason) +
           "\r\nDer Client verlangt TLS 1.2 oder neuer." + check;
}

// EndIfTlsServer asks for this when the first bytes on a plain connection look like a TLS record,
// such as 0x15 0x03 0x01. The login goes out as soon as the connection stands, hence the closing
// remark that it was sent unencrypted.
std::string TlsServerText(const std::string& host, int port) {
    return "Der Server " + host + " antwortet an Port " + std::to_string(port) +
           " verschl\xFC"
           "sselt (TLS), die Verbindung ist aber unverschl\xFC"
           "sselt.\r\n"
           "Schalten Sie " +
           kTlsSetting +
           " ein und verbinden Sie erneut. (Die Anmeldung ist dabei unverschl\xFC"
           "sselt "
           "gesendet worden.)";
}

std::string LoginUnansweredText(bool tls) {
    // With TLS on, the handshake had succeeded, so the text points to the server behind the TLS
    // endpoint. Without it, a server expecting TLS is the likelier cause, so the text points to
    // the setting.
    if (tls)
        return "Der Server hat die verschl\xFC"
               "sselte Verbindung beendet, ohne auf die Anmeldung "
               "zu antworten.\r\nSteht ein TLS-Zugang (etwa stunnel) vor dem Server, ist "
               "vielleicht der Server dahinter nicht erreichbar.";
    return std::string(
               "Der Server hat die Verbindung beendet, ohne auf die Anmeldung zu "
               "antworten.\r\nSpricht der Server TLS (etwa hinter stunnel), schalten Sie ") +
           kTlsSetting + " ein.";
}

}  // namespace TlsText
