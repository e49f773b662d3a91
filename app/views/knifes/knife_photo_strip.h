#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class KnifeForm;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// The knife editor's photos: the add-photo button while fewer than four are
// held, the strip of tiles (a tap shows the photo with a way to remove it),
// saved photos that did not download named with a way to try again, and the
// "at least one photo" check.
class KnifePhotoStrip : public QWidget
{
    Q_OBJECT
public:
    KnifePhotoStrip(std::shared_ptr<KnifeForm> form, QWidget* parent = nullptr);

    // Every download at once; each answer in the place of its URL, nothing where it failed.
    static QCoro::Task<QList<std::optional<QByteArray>>> downloadEach(QStringList urls);

    // Redraws from the form.
    void refresh();
    // Shows or clears the check's message; true when it passes.
    bool validate();
    bool hasError() const;
    // "Foto 2, Foto 3": the saved photos not in hand.
    QString missingPhotoNames() const;
    void retranslate();

private:
    QCoro::Task<> addPhoto();
    QCoro::Task<> openPhoto(int index);
    QCoro::Task<> confirmPhotoRemoval(QPointer<QWidget> photoDialog, int index);
    QCoro::Task<> reloadMissingPhotos();
    QWidget* missingTile(int missing);
    bool isShown() const;

    std::shared_ptr<KnifeForm> m_form;
    bool m_reloading = false;
    QToolButton* m_addPhoto = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_tiles = nullptr;
    QHBoxLayout* m_tilesLayout = nullptr;
    QLabel* m_error = nullptr;
    QFrame* m_missingNotice = nullptr;
    QLabel* m_missingText = nullptr;
    QPushButton* m_reload = nullptr;
};
