// The contact editors' form: field rules, the CPF/CNPJ check and the record mapping.

#include "gui_test_app.h"

#include "models/client.h"
#include "models/contact_form.h"
#include "models/supplier.h"

#include <QTest>

using Field = ContactForm::Field;
Q_DECLARE_METATYPE(ContactForm::Field)

class TestContactForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_env = std::make_unique<GuiTestEnvironment>(); }

    void documentCheck_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("cpfType");
        QTest::addColumn<QString>("message"); // empty: accepted

        // clang-format off
        QTest::newRow("valid CPF") << "529.982.247-25" << true << "";
        QTest::newRow("CPF with a wrong check digit") << "529.982.247-26" << true << "[CPF inválido]";
        QTest::newRow("CPF of ten digits") << "529.982.247-2" << true << "[Campo Inválido, CPF inválido]";
        QTest::newRow("eleven equal digits") << "111.111.111-11" << true << "[CPF inválido]";
        QTest::newRow("valid CNPJ") << "11.222.333/0001-81" << false << "";
        QTest::newRow("CNPJ with a wrong check digit") << "11.222.333/0001-82" << false << "[CNPJ inválido]";
        QTest::newRow("CPF digits under the CNPJ check") << "529.982.247-25" << false
                                                         << "[Campo Inválido, CNPJ inválido]";
        QTest::newRow("too many digits") << "529982247255" << true << "[Campo Inválido, CPF inválido]";
        QTest::newRow("punctuation alone") << "..-" << true
                                           << "[Campo Inválido, CPF inválido, Campo obrigatório]";
        // clang-format on
    }

    void documentCheck()
    {
        QFETCH(QString, input);
        QFETCH(bool, cpfType);
        QFETCH(QString, message);
        QCOMPARE(ContactForm::checkDocument(input, cpfType).value_or(QString()), message);
    }

    void fieldRulesAtTheirEdges_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted

        // clang-format off
        QTest::newRow("first name of two letters") << Field::FirstName << "Al" << "Informe o nome";
        QTest::newRow("first name of three letters") << Field::FirstName << "Ana" << "";
        QTest::newRow("last name empty") << Field::LastName << "" << i18n("requiredLastName");
        QTest::newRow("site of five") << Field::Website << "a.com" << "Informe um site válido";
        QTest::newRow("site of six") << Field::Website << "ab.com" << "";
        QTest::newRow("site empty") << Field::Website << "" << "";
        QTest::newRow("RG/IE of seven") << Field::StateRegistration << "1234567" << "Informe um RG/IE válido";
        QTest::newRow("RG/IE of eight") << Field::StateRegistration << "12345678" << "";
        QTest::newRow("bad e-mail") << Field::Email << "ana@" << i18n("requiredEmail");
        QTest::newRow("good e-mail") << Field::Email << "ana@faca.com.br" << "";
        QTest::newRow("masked phone counts punctuation") << Field::Phone << "(1" << i18n("requiredPhone");
        QTest::newRow("notes of two") << Field::Notes << "ok" << i18n("requiredNote");
        QTest::newRow("number takes anything") << Field::Number << "s/n" << "";
        QTest::newRow("state takes anything") << Field::State << "X" << "";
        QTest::newRow("empty document accepted") << Field::DocumentNumber << "" << "";
        // clang-format on
    }

    void fieldRulesAtTheirEdges()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ContactForm form;
        form.setText(field, text);
        QCOMPARE(form.validate(field).value_or(QString()), message);
    }

    void emptyFormFailsOnTheTwoNamesOnly()
    {
        const QHash<Field, QString> failures = ContactForm().validateAll();
        QCOMPARE(failures.keys().size(), 2);
        QVERIFY(failures.contains(Field::FirstName) && failures.contains(Field::LastName));
    }

    void choosingTheDocumentTypeEmptiesTheNumber()
    {
        ContactForm form;
        QVERIFY(form.cpfInForce());
        QCOMPARE(form.documentLayout().mask, ContactForm::cpfMask);
        form.setText(Field::DocumentNumber, QStringLiteral("529.982.247-25"));
        form.chooseDocumentType(ContactForm::cnpj);
        QVERIFY(form.text(Field::DocumentNumber).isEmpty());
        QVERIFY(!form.cpfInForce());
        QCOMPARE(form.documentLayout().mask, ContactForm::cnpjMask);
        QCOMPARE(form.documentLayout().labelKey, QStringLiteral("legalDocument"));
    }

    // An older record may carry another type: the CNPJ mask and check apply,
    // and the type is kept as it was when saved again.
    void unknownDocumentTypeUsesTheCnpjRules()
    {
        Supplier old;
        old.documentType = QStringLiteral("RG");
        old.documentNumber = QStringLiteral("11.222.333/0001-81");
        ContactForm form;
        form.fill(old);
        QVERIFY(!form.cpfInForce());
        QVERIFY(!form.validate(Field::DocumentNumber));
        Supplier back;
        form.writeTo(back);
        QCOMPARE(back.documentType, std::optional<QString>(QStringLiteral("RG")));

        ContactForm none;
        none.fill(Supplier());
        QCOMPARE(none.documentType(), ContactForm::cpf);
    }

    void fillAndWriteKeepEveryField()
    {
        Client record;
        record.firstName = QStringLiteral("Ana");
        record.lastName = QStringLiteral("Souza");
        record.documentType = ContactForm::cnpj;
        record.city = QStringLiteral("São Paulo");
        record.notes = QStringLiteral("linha 1\nlinha 2");
        ContactForm form;
        form.fill(record);
        QCOMPARE(form.text(Field::City), QStringLiteral("São Paulo"));
        QCOMPARE(form.text(Field::Email), QString());

        Client back;
        back.id = QStringLiteral("c1");
        form.writeTo(back);
        QCOMPARE(back.id, std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(back.lastName, record.lastName);
        QCOMPARE(back.notes, record.notes);
        // An empty input is sent as an empty text, not as null.
        QCOMPARE(back.email, std::optional<QString>(QString()));
        QCOMPARE(back.documentType, record.documentType);
    }

    void labelsOfTheTwins()
    {
        const auto label = [](ContactForm::Twin twin) {
            for (const ContactForm::FieldLayout& layout : ContactForm::fields(twin)) {
                if (layout.field == Field::StateRegistration)
                    return layout.labelKey;
            }
            return QString();
        };
        QCOMPARE(label(ContactForm::Twin::Client), QStringLiteral("RG/IE"));
        QCOMPARE(label(ContactForm::Twin::Supplier), QStringLiteral("rgie"));
    }

private:
    std::unique_ptr<GuiTestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestContactForm)
#include "test_contact_form.moc"
