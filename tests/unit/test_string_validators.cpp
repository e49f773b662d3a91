// The e-mail address syntax and the password rule tests of the sign-in forms.

#include "helpers/string_validators.h"

#include <QTest>

class TestStringValidators : public QObject
{
    Q_OBJECT
private slots:
    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ana@example.com" << true;
        QTest::newRow("sub-domains and tags") << "ana.souza+facas@mail.example.com.br" << true;
        QTest::newRow("Portuguese letters") << "joão.conceição@exemplo.com.br" << true;
        QTest::newRow("international domain") << "josé@açaí.com.br" << true;
        QTest::newRow("other scripts") << "用户@例子.广告" << true;
        QTest::newRow("quoted local part") << "\"ana souza\"@example.com" << true;
        QTest::newRow("signs allowed in the local part") << "a!#$%&'*+/=?^_`{|}~-z@example.com" << true;
        QTest::newRow("hyphen inside a label") << "ana@meu-dominio.com" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "ana.example.com" << false;
        QTest::newRow("one label") << "ana@example" << false;
        QTest::newRow("two at signs") << "ana@@example.com" << false;
        QTest::newRow("no local part") << "@example.com" << false;
        QTest::newRow("leading dot") << ".ana@example.com" << false;
        QTest::newRow("trailing dot") << "ana.@example.com" << false;
        QTest::newRow("double dot") << "ana..souza@example.com" << false;
        QTest::newRow("space inside") << "ana souza@example.com" << false;
        QTest::newRow("trailing space") << "ana@example.com " << false;
        QTest::newRow("empty label") << "ana@example..com" << false;
        QTest::newRow("label starting with a hyphen") << "ana@-example.com" << false;
        QTest::newRow("label ending with a hyphen") << "ana@example-.com" << false;
        QTest::newRow("numeric top-level domain") << "ana@10.0.0.1" << false;
        QTest::newRow("underscore in the domain") << "ana@my_host.com" << false;
        QTest::newRow("local part over 64") << QString(65, u'a') + "@example.com" << false;
        QTest::newRow("label over 63") << "ana@" + QString(64, u'a') + ".com" << false;
        QTest::newRow("unclosed quote") << "\"ana@example.com" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(StringValidators::isEmail(address), valid);
    }

    void passwordRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // upper, lower, character
        QTest::newRow("letters and a digit") << "Abc1"
                                             << "111";
        QTest::newRow("asterisk") << "abc*"
                                  << "011";
        QTest::newRow("every accepted sign") << "!#&@?%=_$"
                                             << "001";
        QTest::newRow("other signs do not count") << "ABC-+.,;"
                                                  << "100";
        QTest::newRow("accented letters are not A-Z or a-z") << "ÁÉçã"
                                                             << "000";
    }
    void passwordRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringValidators::containsUppercase(text), expected[0] == u'1');
        QCOMPARE(StringValidators::containsLowercase(text), expected[1] == u'1');
        QCOMPARE(StringValidators::containsCharacter(text), expected[2] == u'1');
    }
};

QTEST_GUILESS_MAIN(TestStringValidators)
#include "test_string_validators.moc"
