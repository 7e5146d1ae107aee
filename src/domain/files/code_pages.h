#pragma once

#include <QByteArray>
#include <QByteArrayView>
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
