#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The encodings of text files the program reads and writes.
enum TTextEncoding { teAnsi, teUtf8, teUtf16LE, teUtf16BE };

struct TDecodedText
{
    QString Text;
    TTextEncoding Encoding = teAnsi;
};

// The 8-bit code pages that stand for the Windows "ANSI" and "OEM" code
// pages (files without a byte-order mark, dBase character fields). They are
// settings of the program: by default they follow the interface language.
class TCodePages
{
public:
    static QByteArray AnsiName();
    static QByteArray OemName();
    static void SetAnsiName(const QByteArray& name);
    static void SetOemName(const QByteArray& name);
    // The code pages a Windows system of that interface language uses.
    static void SetFromLanguage(const QString& languageCode);
    static bool IsKnownCodePage(const QByteArray& name);

    static QString DecodeAnsi(QByteArrayView bytes);
    static QString DecodeOem(QByteArrayView bytes);
    // Bytes in a named code page ("UTF-8", "UTF-16LE", "windows-1251" ...);
    // a name the system does not know reads them as Latin-1.
    static QString Decode(const QByteArray& codePage, QByteArrayView bytes);

    // The code page of text without a byte-order mark, told by its bytes
    // whatever the interface language: "UTF-8" when they are well-formed
    // UTF-8 (plain ASCII is), "windows-1251" when they read there as
    // Cyrillic words, else the ANSI code page.
    static QByteArray DetectCodePage(QByteArrayView bytes);
    // The same for a file's bytes: a byte-order mark names its code page.
    static QByteArray DetectFileCodePage(QByteArrayView bytes);
    static bool IsUtf8(QByteArrayView bytes);
    static bool LooksLikeCyrillic1251(QByteArrayView bytes);
    // The code pages a person may choose for a text file, those the
    // system knows.
    static QList<QByteArray> ChoosableCodePages();
    // Characters the code page cannot hold become '?', as on Windows.
    static QByteArray EncodeAnsi(const QString& text);

    // The encoding a byte-order mark names (teAnsi without one) and the
    // mark's length.
    static TTextEncoding DetectBom(QByteArrayView bytes, qsizetype* bomLength = nullptr);
    // A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one
    // the bytes are read in the ANSI code page.
    static TDecodedText DecodeWithBom(QByteArrayView bytes);
    // Text in the given encoding; the UTF forms get their byte-order mark.
    static QByteArray Encode(const QString& text, TTextEncoding encoding);
    static QByteArray EncodeUtf8WithBom(const QString& text);
};
