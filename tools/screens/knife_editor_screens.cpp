// Pictures of the knife editor: new and edited, wide and narrow, in both
// languages, with the date picker, a photo and its removal, a photo that did
// not load, and a refused save.

#include "knife_editor_fixture.h"
#include "screen_sets.h"

#include "views/knifes/knife_widgets.h"
#include "widgets/snackbar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

// init starts the app before every slot and cleanup stops it afterwards, so each slot begins from
// an app started anew. If the one-time setup in initTestCase fails, QtTest skips every slot of
// this set.
class KnifeEditorScreens : public KnifeEditorFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(setUpOnce()); }
    void init() { startApp(); }
    void cleanup() { stopApp(); }

    // Four runs, two locales by two widths. Each run names its pictures from both, such as
    // knife-editor-en_US-600-top, -form, -date, -photo, -photo-remove and -new-checked.
    void editor()
    {
        for (const QString& locale : {QStringLiteral("pt_BR"), QStringLiteral("en_US")}) {
            Localization::instance().setLocale(locale);
            for (const int width : {1280, 600}) {
                // Navigation is reset to /home on every run, so after the save below the history
                // holds only "/home".
                m_app->navigator()->replaceAll(QStringLiteral("/home"), m_args);
                // The knife gets two photos, a status, an exchange rate, a dollar value and notes,
                // so these parts of the form appear filled in the pictures.
                auto knife = storedKnife();
                knife->photos = QStringList{photoUrl(1), photoUrl(2)};
                knife->status = QStringLiteral("sold");
                knife->usdExchangeRate = 5.2;
                knife->purchaseValueUSD = 237.4;
                knife->notes = QStringLiteral("Cabo de ipê com guarda de latão.");
                KnifeAddPage* editor = openEditor(knife);
                QVERIFY(editor);
                // The resize comes after the editor opens, and the wait lets the new layout settle
                // before the grab.
                m_app->resize(width, 900);
                QTest::qWait(200);
                const QString name = QStringLiteral("knife-editor-%1-%2").arg(locale).arg(width);
                screens::save(m_app.get(), name + QStringLiteral("-top"));
                // formBody is grabbed as a widget of its own, so the whole form is drawn at its
                // full size, not only the part the window shows.
                screens::save(editor->findChild<QWidget*>(QStringLiteral("formBody")), name + QStringLiteral("-form"));
                // Return in the date field's line edit opens the date picker. Cancelling it
                // afterwards leaves the date as it was.
                QTest::keyClick(field(editor, "purchaseDateField")->lineEdit(), Qt::Key_Return);
                QTest::qWait(200);
                screens::save(m_app.get(), name + QStringLiteral("-date"));
                findInModals<QPushButton>(editor, "datePickerCancel")->click();
                // The first photo tile opens the photo over the editor. Its remove button asks
                // again, and that question is closed with its cancel button, so both photos stay.
                // The modal left open is closed after that.
                editor->findChild<PhotoTile*>(QStringLiteral("photoTile0"))->click();
                QTest::qWait(200);
                screens::save(m_app.get(), name + QStringLiteral("-photo"));
                findInModals<QPushButton>(editor, "removePhotoButton")->click();
                QTest::qWait(300);
                screens::save(m_app.get(), name + QStringLiteral("-photo-remove"));
                findInModals<QPushButton>(editor, "cancelButton")->click();
                QTest::qWait(100);
                ModalLayer::openOver(editor).first()->close();
                QTest::qWait(100);
                clickSave(editor); // nothing changed on the server side: it goes home
                // QTRY_COMPARE polls until the save has navigated back, so a slow save does not
                // fail the check.
                QTRY_COMPARE(m_app->navigator()->history(), QStringList{"/home"});
                // A new, empty editor is saved with nothing filled in, so the picture shows what
                // the form flags.
                KnifeAddPage* empty = openEditor(nullptr);
                clickSave(empty);
                QTest::qWait(100);
                screens::save(m_app.get(), name + QStringLiteral("-new-checked"));
            }
        }
    }

    // Each pass queues one file in m_picker before clicking add, so the two clicks pick a.png and
    // b.png in turn.
    void pickedPhotos()
    {
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(editor);
        for (const char* name : {"a", "b"}) {
            m_picker->answers << QStringList{m_files.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))};
            QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("addPhotoButton")), Qt::LeftButton);
        }
        QTRY_COMPARE(editor->photoBytes().size(), 2);
        QTest::qWait(200); // settled, as a person would see it
        screens::save(m_app.get(), QStringLiteral("knife-editor-picked-photos"));
    }

    // The second photo's path is listed in m_failedPhotos, so it is drawn as not loaded, and
    // saving brings a modal with a cancel button.
    void missingPhoto()
    {
        auto knife = storedKnife();
        knife->photos = QStringList{photoUrl(1), photoUrl(2), photoUrl(3)};
        m_failedPhotos = {QStringLiteral("/photos/2.png")};
        KnifeAddPage* editor = openEditor(knife);
        QVERIFY(editor);
        QTest::qWait(200);
        screens::save(m_app.get(), QStringLiteral("knife-editor-missing-photo"));
        clickSave(editor);
        QTRY_VERIFY(findInModals<QPushButton>(editor, "cancelButton"));
        QTest::qWait(200);
        screens::save(m_app.get(), QStringLiteral("knife-editor-missing-photo-save"));
    }

    void refusedSave_data()
    {
        QTest::addColumn<bool>("serverRefuses");
        QTest::newRow("refused-by-the-server") << true;
        QTest::newRow("fields-to-check") << false;
    }
    // At 800×640 the form is taller than the window. When the server refuses, the required fields
    // are filled and the save gets an answer of 500. Otherwise the empty form is refused by its
    // own checks. In both cases a snackbar with text is awaited.
    void refusedSave()
    {
        QFETCH(bool, serverRefuses);
        m_app->resize(800, 640);
        KnifeAddPage* editor = openEditor(nullptr);
        QVERIFY(editor);
        if (serverRefuses) {
            m_saveStatus = 500;
            fillRequired(editor);
        }
        auto* scroll = editor->findChild<QScrollArea*>(QStringLiteral("formScroll"));
        // The scroll range may still be zero right after opening. Scrolling to the maximum only
        // reaches the bottom once that range has grown.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        clickSave(editor);
        QTRY_VERIFY(!Snackbar::currentText(editor).isEmpty());
        QTest::qWait(200);
        screens::save(m_app.get(),
                      QStringLiteral("knife-editor-refused-save-") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

SCREEN_SET(KnifeEditorScreens);

#include "knife_editor_screens.moc"
