// Input formatters: masks, money and upper case, driven as a field drives them.

#include "helpers/mask_text_input_formatter.h"
#include "helpers/money_input_formatter.h"
#include "helpers/upper_case_text_formatter.h"

#include <QTest>

namespace {
// The value after typing `keys` one by one at the cursor; '\b' is backspace.
TextEditingValue typeInto(const TextInputFormatter& formatter, TextEditingValue value, const QString& keys)
{
    // Each key is applied to the value the formatter last returned, not to the raw text, so the
    // formatter sees an old value and a proposed one exactly as a text field would hand them over.
    for (const QChar key : keys) {
        TextEditingValue proposed = value;
        if (key == u'\b') {
            // Backspace with the cursor at the start changes nothing, and the formatter is not
            // called for it.
            if (proposed.cursor == 0)
                continue;
            proposed.text.remove(proposed.cursor - 1, 1);
            --proposed.cursor;
        } else {
            proposed.text.insert(proposed.cursor, key);
            ++proposed.cursor;
        }
        value = formatter.formatEditUpdate(value, proposed);
    }
    return value;
}

TextEditingValue atEnd(const QString& text)
{
    // Puts the cursor after the last character; the cast is there because size() is a qsizetype
    // while the cursor is an int.
    return {text, static_cast<int>(text.size())};
}
} // namespace

class TestFormatters : public QObject
{
    Q_OBJECT

private slots:
    // Each row starts from `before` with the cursor at `cursor`, types `keys` and expects `text`
    // and `cursorAfter`. In the masks, '#' takes one digit, as the refused letter and symbol rows
    // show, and every other character is punctuation written between the digits.
    void maskTyping_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorAfter");

        const QString cpf = QStringLiteral("###.###.###-##");
        const QString phone = QStringLiteral("(##) #####-####");
        // clang-format off
        QTest::newRow("cpf typed") << cpf << "" << 0 << "12345678901" << "123.456.789-01" << 14;
        // Typing "123" stops at "123": the '.' after the third '#' is only written once a fourth
        // digit follows, so the text never ends in punctuation.
        QTest::newRow("punctuation waits for the next digit") << cpf << "" << 0 << "123" << "123" << 3;
        // The 'a' is dropped and the 5 is accepted, so the cursor moves one place, from 5 to 6.
        QTest::newRow("letters refused") << cpf << "123.4" << 5 << "a5" << "123.45" << 6;
        QTest::newRow("foreign symbol refused") << cpf << "123" << 3 << "/" << "123" << 3;
        QTest::newRow("extra digit refused") << cpf << "123.456.789-01" << 14 << "2" << "123.456.789-01" << 14;
        // Once every '#' is filled, an insertion anywhere is refused and both the text and the
        // cursor stay where they were.
        QTest::newRow("extra digit in the middle refused") << cpf << "123.456.789-01" << 4 << "9" << "123.456.789-01" << 4;
        QTest::newRow("backspace a digit") << cpf << "123.4" << 5 << "\b" << "123" << 3;
        // Cursor 4 sits just after the '.'. Removing it leaves the digits unchanged, so the
        // expected result drops the '3' before it: digits 12456 give "124.56", with the cursor
        // after "12".
        QTest::newRow("backspace over punctuation") << cpf << "123.456" << 4 << "\b" << "124.56" << 2;
        // A 9 typed at cursor 2 of "123.456" gives digits 1293456, which the mask lays out as
        // "129.345.6". The cursor lands at 3, right after the 9.
        QTest::newRow("digit inserted in the middle") << cpf << "123.456" << 2 << "9" << "129.345.6" << 3;
        QTest::newRow("phone leading punctuation") << phone << "" << 0 << "11987654321" << "(11) 98765-4321" << 15;
        // The leading '(' is written ahead of the first digit, so one typed digit leaves the
        // cursor at 2.
        QTest::newRow("phone first digit") << phone << "" << 0 << "1" << "(1" << 2;
        // Deleting the space after "(11)" takes the second '1' instead, leaving digits 19, which
        // the mask shows as "(19" with the cursor at 2.
        QTest::newRow("phone backspace over space") << phone << "(11) 9" << 5 << "\b" << "(19" << 2;
        QTest::newRow("cnpj") << "##.###.###/####-##" << "" << 0 << "12345678000195" << "12.345.678/0001-95" << 18;
        QTest::newRow("zip code") << "#####-###" << "" << 0 << "01310100" << "01310-100" << 9;
        // Seventeen digits go into a mask of sixteen '#', and the last one is refused.
        QTest::newRow("sixteen digits at most") << "################" << "" << 0 << "12345678901234567"
                                                << "1234567890123456" << 16;
        // clang-format on
    }

    void maskTyping()
    {
        QFETCH(QString, mask);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, cursorAfter);

        const TextEditingValue result = typeInto(MaskTextInputFormatter(mask), {before, cursor}, keys);
        QCOMPARE(result.text, text);
        QCOMPARE(result.cursor, cursorAfter);
    }

    // A paste arrives as one edit from an empty value. Punctuation in the pasted text that matches
    // the mask must come out once, neither doubled nor counted against the length.
    void maskPasteWithItsOwnPunctuation()
    {
        const MaskTextInputFormatter cpf(QStringLiteral("###.###.###-##"));
        QCOMPARE(cpf.formatEditUpdate({}, atEnd(QStringLiteral("123.456.789-01"))).text,
                 QStringLiteral("123.456.789-01"));
    }

    // applyMask turns a stored value into the displayed one: bare digits gain the punctuation,
    // formatted text stays as it is, and digits beyond the mask are cut.
    void applyMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("cpf digits") << "###.###.###-##" << "12345678901" << "123.456.789-01";
        QTest::newRow("already formatted") << "###.###.###-##" << "123.456.789-01" << "123.456.789-01";
        QTest::newRow("partial") << "(##) ####-####" << "1133" << "(11) 33";
        QTest::newRow("too long is cut") << "#####-###" << "0131010099" << "01310-100";
        QTest::newRow("empty") << "#####-###" << "" << "";
        // clang-format on
    }

    void applyMask()
    {
        QFETCH(QString, mask);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(MaskTextInputFormatter(mask).applyMask(stored), shown);
        // The static overload must give the same result as the instance method.
        QCOMPARE(MaskTextInputFormatter::applyMask(mask, stored), shown);
    }

    // Digits enter from the right as cents: 1 gives 0,01, 12 gives 0,12 and 123 gives 1,23. The
    // whole part is grouped in threes with '.', the cents follow ',', and `prefix` comes first.
    void moneyTyping_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");

        // clang-format off
        QTest::newRow("first digit") << "R$ " << "" << "1" << "R$ 0,01";
        QTest::newRow("second digit") << "R$ " << "" << "12" << "R$ 0,12";
        QTest::newRow("third digit") << "R$ " << "" << "123" << "R$ 1,23";
        QTest::newRow("groups of three") << "R$ " << "" << "123456" << "R$ 1.234,56";
        QTest::newRow("dollars") << "$ " << "$ 0,00" << "5" << "$ 0,05";
        QTest::newRow("letters ignored") << "R$ " << "R$ 1,23" << "x" << "R$ 1,23";
        QTest::newRow("backspace") << "R$ " << "R$ 1,23" << "\b" << "R$ 0,12";
        // Nine backspaces are more than the digits shown, and the text bottoms out at "R$ 0,00"
        // rather than shrinking to the prefix alone.
        QTest::newRow("delete everything") << "R$ " << "R$ 1,23" << "\b\b\b\b\b\b\b\b\b" << "R$ 0,00";
        QTest::newRow("whole part of 12 digits") << "R$ " << "" << "12345678901234" << "R$ 123.456.789.012,34";
        // Twelve whole digits is the limit, so one more digit leaves the text unchanged.
        QTest::newRow("whole part of 13 digits refused") << "R$ " << "R$ 123.456.789.012,34" << "5"
                                                         << "R$ 123.456.789.012,34";
        // clang-format on
    }

    void moneyTyping()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, text);

        const TextEditingValue result = typeInto(MoneyInputFormatter(prefix), atEnd(before), keys);
        QCOMPARE(result.text, text);
        // However the digits move, money typing always leaves the cursor at the end of the text.
        QCOMPARE(result.cursor, result.text.size());
    }

    // In "R$ 1.234,56", cursor 9 is just after the ','. Removing the ',' takes the '4' instead,
    // leaving digits 12356 and "R$ 123,56", with the cursor at 7, again after the ','.
    void moneyBackspaceOverComma()
    {
        // Backspace right after "," takes the digit before it.
        const TextEditingValue result = typeInto(MoneyInputFormatter(QStringLiteral("R$ ")),
                                                 {QStringLiteral("R$ 1.234,56"), 9}, QStringLiteral("\b"));
        QCOMPARE(result.text, QStringLiteral("R$ 123,56"));
        QCOMPARE(result.cursor, 7);
    }

    void moneyFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("zero") << 0.0 << "R$ " << "R$ 0,00";
        // 33.333 keeps two decimals, giving 33,33.
        QTest::newRow("rounds down") << 33.333 << "$ " << "$ 33,33";
        QTest::newRow("half away from zero") << 0.005 << "R$ " << "R$ 0,01";
        // 2.675001 lies just above the halfway point 2.675, so it rounds up to 2,68.
        QTest::newRow("rounds up") << 2.675001 << "R$ " << "R$ 2,68";
        QTest::newRow("thousands") << 1234.5 << "R$ " << "R$ 1.234,50";
        QTest::newRow("millions") << 1234567.891 << "$ " << "$ 1.234.567,89";
        // clang-format on
    }

    void moneyFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QCOMPARE(MoneyInputFormatter::format(value, prefix), text);
    }

    // parse reads what format writes, with '.' for thousands and ',' before the cents. Empty text
    // and a bare prefix both read as 0.
    void moneyParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("reais") << "R$ 1.234,56" << 1234.56;
        QTest::newRow("dollars") << "$ 0,05" << 0.05;
        QTest::newRow("none") << "" << 0.0;
        QTest::newRow("prefix only") << "R$ " << 0.0;
    }

    void moneyParse()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE on doubles is a fuzzy comparison, so 1234.56 matches without exact binary
        // equality.
        QCOMPARE(MoneyInputFormatter::parse(text), value);
    }

    // Upper-casing keeps the length, so the cursor passes through unchanged. The second call
    // checks that accented letters are upper-cased too.
    void upperCaseKeepsCursor()
    {
        const UpperCaseTextFormatter upper;
        const TextEditingValue result = upper.formatEditUpdate({QStringLiteral("ab"), 1}, {QStringLiteral("axb"), 2});
        QCOMPARE(result.text, QStringLiteral("AXB"));
        QCOMPARE(result.cursor, 2);
        QCOMPARE(upper.formatEditUpdate({}, {QStringLiteral("São joão"), 3}).text, QStringLiteral("SÃO JOÃO"));
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "test_formatters.moc"
