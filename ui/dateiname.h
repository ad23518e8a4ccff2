// File names between the system's bytes and the window's texts, without losing a byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <string>

// A name of the system as text. Qt's own conversion (QFile::decodeName) turns bytes that are not
// UTF-8 into U+FFFD and cannot give them back; here each such byte becomes a code point of its
// own (U+DC80 plus the byte, a lone surrogate, as Python's "surrogateescape"), so that
// DateinameAlsBytes gives the name back byte for byte. A UTF-8 name is the same text as Qt's.
QString DateinameAlsText(const QByteArray& Bytes);
// The system's bytes of a name from DateinameAlsText, or of any other text as UTF-8.
QByteArray DateinameAlsBytes(const QString& Text);
std::string DateinameFuerSystem(const QString& Text);
// For the eye: each byte kept that way shown as U+FFFD.
QString DateinameZumZeigen(const QString& Text);

// A name that Qt gave (a file dialog, the folder it lists): where Qt's conversion lost bytes
// (U+FFFD), each such name in it is taken from its folder, whose entry Qt shows the same way,
// where just one entry does.
QString DateinameVonQt(const QString& Name);
// The local file of a URL (a drop), with the bytes its path encodes.
QString DateinameAusUrl(const QUrl& Url);

// The name made absolute against the current folder, by the bytes of both.
QString AbsoluterDateiname(const QString& Name);
// Whether a file, folder or link has the name (lstat), and whether it is a link.
bool NameVorhanden(const QString& Name);
// Whether the name leads to something (stat, following links).
bool DateiVorhanden(const QString& Name);
