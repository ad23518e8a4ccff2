/*
 * Converts file names between raw bytes and QString so that bytes outside valid UTF-8 survive, and
 * looks names up in the file system by those bytes. DateinameAlsText and DateinameAlsBytes are the
 * two directions and must agree on the code range that starts at Rohbyte. Names from Qt, a URL or
 * the current folder are brought into this text form, and the bytes are made again just before a
 * system call. The result of DateinameZumZeigen is for display alone, since the kept bytes cannot
 * be recovered from it.
 */
#include "ui/dateiname.h"

#include <QDir>
#include <QStringList>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char16_t Ersatz = 0xFFFD;
// The byte's offset from 0x80 is what gets added: 0xE4 becomes 0xDC80 + 0x64 = U+DCE4, and 0xFF
// ends the range at U+DCFF.
constexpr char16_t Rohbyte = 0xDC80; // a kept byte b is Rohbyte + b, for b from 0x80

// The length of the UTF-8 sequence at Bytes[i], 0 where it is not one (overlong forms,
// surrogates and code points beyond U+10FFFF are none).
int Utf8Laenge(const QByteArray& Bytes, qsizetype i, char32_t& Zeichen) {
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(Bytes[i + k]); };
    const unsigned char c = b(0);
    int n = 0;
    char32_t Mindestens = 0;
    if (c < 0x80) {
        Zeichen = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, Zeichen = c & 0x1F, Mindestens = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, Zeichen = c & 0x0F, Mindestens = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, Zeichen = c & 0x07, Mindestens = 0x10000;
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end of the name
    // counts as invalid.
    if (i + n > Bytes.size()) {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) {
            return 0;
        }
        Zeichen = (Zeichen << 6) | (b(k) & 0x3F);
    }
    // Mindestens catches overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates must fail
    // too: ED B3 A4 would decode to U+DCE4, the code that stands for a kept byte E4, and the way
    // back would write one byte instead of three.
    if (Zeichen < Mindestens || Zeichen > 0x10FFFF || (Zeichen >= 0xD800 && Zeichen <= 0xDFFF)) {
        return 0;
    }
    return n;
}

// The entries of a folder, by their bytes.
std::vector<QByteArray> Eintraege(const QByteArray& Ordner) {
    std::vector<QByteArray> Namen;
    DIR* Liste = ::opendir(Ordner.isEmpty() ? "/" : Ordner.constData());
    if (Liste == nullptr) {
        return Namen;
    }
    while (const dirent* Eintrag = ::readdir(Liste)) {
        Namen.emplace_back(Eintrag->d_name);
    }
    ::closedir(Liste);
    return Namen;
}

} // namespace

QString DateinameAlsText(const QByteArray& Bytes) {
    QString Text;
    Text.reserve(Bytes.size());
    for (qsizetype i = 0; i < Bytes.size();) {
        char32_t Zeichen = 0;
        const int n = Utf8Laenge(Bytes, i, Zeichen);
        // Only one byte is given up, so that decoding starts afresh at the next: E4 62 becomes
        // U+DCE4 followed by "b".
        if (n == 0) {
            Text +=
                QChar(static_cast<char16_t>(Rohbyte + static_cast<unsigned char>(Bytes[i]) - 0x80));
            ++i;
            continue;
        }
        Text += QString::fromUcs4(&Zeichen, 1);
        i += n;
    }
    return Text;
}

QByteArray DateinameAlsBytes(const QString& Text) {
    QByteArray Bytes;
    Bytes.reserve(Text.size());
    qsizetype Anfang = 0;
    // Runs one step past the last character, so that the text behind the last kept byte is written
    // as well. A low surrogate after a high one is half of a real character and stays with its
    // run: U+1F480 is D83D DC80, and its second half must not become the byte 80.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        const bool Roh = i < Text.size() && Text[i].unicode() >= Rohbyte + 0x00 &&
                         Text[i].unicode() <= Rohbyte + 0x7F &&
                         !(i > 0 && Text[i - 1].isHighSurrogate());
        if (i == Text.size() || Roh) {
            Bytes += Text.mid(Anfang, i - Anfang).toUtf8();
            if (Roh) {
                Bytes += static_cast<char>(0x80 + (Text[i].unicode() - Rohbyte));
            }
            Anfang = i + 1;
        }
    }
    return Bytes;
}

std::string DateinameFuerSystem(const QString& Text) {
    return DateinameAlsBytes(Text).toStdString();
}

QString DateinameZumZeigen(const QString& Text) {
    QString Gezeigt = Text;
    for (qsizetype i = 0; i < Gezeigt.size(); ++i) {
        const char16_t c = Gezeigt[i].unicode();
        if (c >= Rohbyte && c <= Rohbyte + 0x7F && !(i > 0 && Gezeigt[i - 1].isHighSurrogate())) {
            Gezeigt[i] = QChar(Ersatz);
        }
    }
    return Gezeigt;
}

QString DateinameVonQt(const QString& Name) {
    if (!Name.contains(QChar(Ersatz))) {
        return Name;
    }
    const QStringList Teile = Name.split(QLatin1Char('/'));
    QString Ergebnis;
    for (qsizetype t = 0; t < Teile.size(); ++t) {
        const QString& Teil = Teile[t];
        QString Gefunden = Teil;
        if (Teil.contains(QChar(Ersatz))) {
            int Treffer = 0;
            // Ergebnis holds the parent folders already resolved, so the folder is opened by its
            // real bytes. For a name directly under the root it is still empty, and Eintraege
            // opens "/".
            for (const QByteArray& Eintrag : Eintraege(DateinameAlsBytes(Ergebnis))) {
                if (QString::fromUtf8(Eintrag) == Teil) {
                    ++Treffer;
                    Gefunden = DateinameAlsText(Eintrag);
                }
            }
            // The entries 61 E4 and 61 F6 both look like "a" and U+FFFD to Qt. With no match or
            // several, the part stays as Qt gave it instead of naming an arbitrary file.
            if (Treffer != 1) {
                Gefunden = Teil;
            }
        }
        Ergebnis += (t > 0 ? QStringLiteral("/") : QString()) + Gefunden;
    }
    return Ergebnis;
}

QString DateinameAusUrl(const QUrl& Url) {
    if (!Url.isLocalFile()) {
        return {};
    }
    // The path stays percent-encoded up to this point, so %E4 yields the byte E4 itself.
    const QByteArray Pfad =
        QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
    return DateinameAlsText(Pfad);
}

QString AbsoluterDateiname(const QString& Name) {
    if (Name.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(Name);
    }
    std::vector<char> Puffer(4096);
    // ERANGE means the buffer is too small; it doubles from 4096 up to a last try with 2 MiB.
    // Another error, such as a current folder that was deleted, falls back to Qt's path.
    while (::getcwd(Puffer.data(), Puffer.size()) == nullptr) {
        if (errno != ERANGE || Puffer.size() > (1u << 20)) {
            return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + Name);
        }
        Puffer.resize(Puffer.size() * 2);
    }
    return QDir::cleanPath(DateinameAlsText(QByteArray(Puffer.data())) + QLatin1Char('/') + Name);
}

bool NameVorhanden(const QString& Name) {
    // A link whose target is gone still counts here, while DateiVorhanden returns false for it.
    struct stat Info {};
    return ::lstat(DateinameAlsBytes(Name).constData(), &Info) == 0;
}

bool DateiVorhanden(const QString& Name) {
    struct stat Info {};
    return ::stat(DateinameAlsBytes(Name).constData(), &Info) == 0;
}
