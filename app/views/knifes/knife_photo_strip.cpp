/*
 * Shows a knife form's photos as fixed-size tiles in a horizontal scroll area, with an add button
 * beside it, a notice naming saved photos that failed to download, and a red error line below. The
 * KnifeForm holds the photo data. Every change, whether adding, removing or restoring, goes
 * through the form and is followed by refresh(), which rebuilds every tile from the form's
 * photoSlots. Tapping a photo opens a dialog whose remove button asks for confirmation, and
 * tapping a missing tile or the reload button downloads the missing URLs again. Each coroutine
 * keeps a QPointer to the strip and checks isShown after every await, so it leaves alone a strip
 * that was destroyed or whose screen has gone.
 */
#include "views/knifes/knife_photo_strip.h"

#include "helpers/async.h"
#include "helpers/image_download.h"
#include "helpers/localization.h"
#include "helpers/picker_image.h"
#include "models/knife_form.h"
#include "router/page.h"
#include "utils/colors.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/modal_layer.h"
#include "widgets/snackbar.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {
// The edge of the add button and of every tile; the scroll area's height is also derived from it.
constexpr int kPhotoSide = 200;
constexpr int kTileGap = 10;

// Built from two translated words, "add" followed by a lowercased "photo".
QString addPhotoText()
{
    return i18n(QStringLiteral("add")) + QLatin1Char(' ') + i18n(QStringLiteral("photo")).toLower();
}

// `number` is the tile's 1-based place in the strip for held photos, or the stored number of a
// missing photo.
QString photoName(int number)
{
    return i18n(QStringLiteral("photo")) + QStringLiteral(" %1").arg(number);
}

} // namespace

KnifePhotoStrip::KnifePhotoStrip(std::shared_ptr<KnifeForm> form, QWidget* parent)
    : QWidget(parent), m_form(std::move(form))
{
    setObjectName(QStringLiteral("photosBlock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(kTileGap);

    m_addPhoto = new QToolButton(this);
    m_addPhoto->setObjectName(QStringLiteral("addPhotoButton"));
    m_addPhoto->setFixedSize(kPhotoSide, kPhotoSide);
    m_addPhoto->setIcon(theme::materialIcon(knifeglyph::addAPhoto, colors::blankColor, 80));
    m_addPhoto->setIconSize(QSize(80, 80));
    theme::styleButton(m_addPhoto, theme::ButtonKind::Round, colors::greyColor);
    connect(m_addPhoto, &QToolButton::clicked, this, [this] { launch(this, addPhoto(), "KnifePhotoStrip::addPhoto"); });
    row->addWidget(m_addPhoto, 0, Qt::AlignTop);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("photoStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles widget keeps its own size instead of being stretched to the viewport, so refresh()
    // has to call adjustSize() for its width to follow the tile count.
    m_strip->setWidgetResizable(false);
    // Tile edge plus the horizontal scroll bar's hint plus 2: with a 12-pixel bar that is 200 + 12
    // + 2 = 214. An appearing scroll bar then neither covers the tiles nor makes the strip grow.
    m_strip->setFixedHeight(kPhotoSide + m_strip->horizontalScrollBar()->sizeHint().height() + 2);
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("photoTiles"));
    m_tilesLayout = new QHBoxLayout(m_tiles);
    m_tilesLayout->setContentsMargins(0, 0, 0, 0);
    m_tilesLayout->setSpacing(kTileGap);
    m_strip->setWidget(m_tiles);
    row->addWidget(m_strip, 1);
    row->addStretch(); // keeps the add button at the left while no photo is held
    layout->addLayout(row);

    // Saved photos that did not download: named, with a way to try again.
    m_missingNotice = new QFrame(this);
    m_missingNotice->setObjectName(QStringLiteral("missingPhotosNotice"));
    theme::styleNotice(m_missingNotice);
    auto* noticeLayout = new QHBoxLayout(m_missingNotice);
    noticeLayout->setContentsMargins(12, 6, 8, 6);
    m_missingText = new QLabel(m_missingNotice);
    m_missingText->setObjectName(QStringLiteral("missingPhotosText"));
    m_missingText->setWordWrap(true);
    m_missingText->setFont(theme::font(14));
    noticeLayout->addWidget(m_missingText, 1);
    m_reload = new QPushButton(m_missingNotice);
    m_reload->setObjectName(QStringLiteral("reloadPhotosButton"));
    m_reload->setIcon(theme::materialIcon(knifeglyph::refresh, colors::primaryColor, 18));
    m_reload->setFont(theme::font(14, 700));
    theme::styleButton(m_reload, theme::ButtonKind::Text);
    connect(m_reload, &QPushButton::clicked, this,
            [this] { launch(this, reloadMissingPhotos(), "KnifePhotoStrip::reloadMissingPhotos"); });
    noticeLayout->addWidget(m_reload);
    m_missingNotice->hide();
    layout->addWidget(m_missingNotice);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("photosError"));
    m_error->setFont(theme::font(12));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, colors::redColor);
    m_error->setPalette(red);
    m_error->hide();
    layout->addWidget(m_error);
    retranslate();
}

void KnifePhotoStrip::retranslate()
{
    m_addPhoto->setAccessibleName(addPhotoText());
    m_addPhoto->setToolTip(addPhotoText());
}

bool KnifePhotoStrip::isShown() const
{
    return Page::isShown(Page::of(this));
}

// All downloads are created before any is awaited; QCoro tasks start eagerly, so they run
// concurrently. The answers come back in the order of `urls`, and an exception from any single
// download reaches the caller.
QCoro::Task<QList<std::optional<QByteArray>>> KnifePhotoStrip::downloadEach(QStringList urls)
{
    std::vector<QCoro::Task<std::optional<QByteArray>>> downloads;
    downloads.reserve(urls.size());
    for (const QString& url : std::as_const(urls))
        downloads.push_back(getImagesFromString(url));
    QList<std::optional<QByteArray>> answers;
    for (auto& download : downloads)
        answers.append(co_await download);
    co_return answers;
}

// photosCheck yields a message key when the photos are unacceptable; the key is shown translated,
// and the result is true only when there is no key.
bool KnifePhotoStrip::validate()
{
    const auto failed = m_form->photosCheck();
    m_error->setText(failed ? i18n(*failed) : QString());
    m_error->setVisible(failed.has_value());
    return !failed;
}

// Reads the error label's own hidden flag, which validate() and refresh() set, so it does not
// depend on whether the strip itself is visible.
bool KnifePhotoStrip::hasError() const
{
    return !m_error->isHidden();
}

QString KnifePhotoStrip::missingPhotoNames() const
{
    QStringList names;
    for (const KnifeForm::MissingPhoto& photo : m_form->missingPhotos())
        names << photoName(photo.number);
    return names.join(QStringLiteral(", "));
}

// `missing` indexes missingPhotos(), not the strip position. While a reload runs, the tile is
// disabled and says the photos are loading.
QWidget* KnifePhotoStrip::missingTile(int missing)
{
    const QString name = photoName(m_form->missingPhotos().at(missing).number);
    auto* placeholder = new QToolButton(m_tiles);
    placeholder->setObjectName(QStringLiteral("missingPhoto%1").arg(missing));
    placeholder->setAccessibleName(name);
    placeholder->setFixedSize(kPhotoSide, kPhotoSide);
    placeholder->setCursor(Qt::PointingHandCursor);
    placeholder->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    placeholder->setIcon(theme::materialIcon(knifeglyph::brokenImage, colors::greyColor, 56));
    placeholder->setIconSize(QSize(56, 56));
    placeholder->setText(name + QLatin1Char('\n') +
                         i18n(m_reloading ? QStringLiteral("loadingPhotos") : QStringLiteral("photoNotLoaded")));
    placeholder->setEnabled(!m_reloading);
    placeholder->setStyleSheet(QStringLiteral("QToolButton { background: %2; color: %3; font-size: 14px;"
                                              " border: 2px dashed %4; border-radius: 6px; }"
                                              "QToolButton:focus { border-color: %1; }")
                                   .arg(colors::primaryColor.name(), colors::emptyTileColor.name(),
                                        colors::labelColor.name(), colors::emptyTileBorderColor.name()));
    connect(placeholder, &QToolButton::clicked, this,
            [this] { launch(this, reloadMissingPhotos(), "KnifePhotoStrip::reloadMissingPhotos"); });
    return placeholder;
}

void KnifePhotoStrip::refresh()
{
    // Old tiles are deleted later rather than at once, because refresh can run inside a tile's own
    // click: a missing tile starts reloadMissingPhotos, which refreshes before its first await.
    while (QLayoutItem* item = m_tilesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Each tile is shown at once: one waiting for its first show does not count in the layout, and
    // the strip would be measured as empty.
    const QList<QByteArray> photos = m_form->photos();
    // `place` counts every slot, missing ones included. With slots [photo, missing, photo], the
    // last tile is named "photo 3" while its index into photos() is 1.
    int place = 0;
    for (const KnifeForm::PhotoSlot& slot : m_form->photoSlots()) {
        ++place;
        QWidget* tile = nullptr;
        // slot.index points into missingPhotos() for a missing slot and into photos() for a held
        // one.
        if (slot.missing) {
            tile = missingTile(slot.index);
        } else {
            const int index = slot.index;
            auto* photo = new PhotoTile(QImage::fromData(photos.at(index)), kPhotoSide, m_tiles);
            photo->setObjectName(QStringLiteral("photoTile%1").arg(index));
            photo->setAccessibleName(photoName(place));
            connect(photo, &PhotoTile::clicked, this,
                    [this, index] { launch(this, openPhoto(index), "KnifePhotoStrip::openPhoto"); });
            tile = photo;
        }
        m_tilesLayout->addWidget(tile);
        tile->show();
    }
    m_tiles->adjustSize();
    const int held = m_form->heldPhotoCount();
    // Held photos include only those the form actually has. The strip is hidden while there are
    // none, and the add button disappears once maxPhotos is reached.
    m_strip->setVisible(held > 0);
    m_addPhoto->setVisible(held < KnifeForm::maxPhotos);
    // Having any photo clears a previous photo error without running validate() again.
    if (!photos.isEmpty() && !m_error->isHidden())
        m_error->hide();

    m_missingNotice->setVisible(!m_form->missingPhotos().isEmpty());
    // The translated sentence receives the names joined by commas, for example "photo 2, photo 4".
    m_missingText->setText(i18n(QStringLiteral("photosNotLoaded")).arg(missingPhotoNames()));
    m_reload->setText(i18n(m_reloading ? QStringLiteral("loadingPhotos") : QStringLiteral("loadPhotosAgain")));
    m_reload->setAccessibleName(m_reload->text());
    m_reload->setEnabled(!m_reloading);
}

QCoro::Task<> KnifePhotoStrip::addPhoto()
{
    // The picker can stay open for a long time, and the strip may be deleted or its screen closed
    // meanwhile.
    QPointer<KnifePhotoStrip> self(this);
    try {
        const std::optional<QByteArray> bytes = co_await PickerImage::getImageMac();
        // A cancelled pick yields no bytes and changes nothing.
        if (!(self && self->isShown()) || !bytes)
            co_return;
        // The tiles are rebuilt only when the form accepted the photo.
        if (self->m_form->addPhoto(*bytes))
            self->refresh();
    } catch (const std::exception& e) {
        if (self)
            showSnackbar(self, QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> KnifePhotoStrip::openPhoto(int index)
{
    // A copy of the list is taken so that an index left over from a removal made since cannot
    // reach past its end.
    const QList<QByteArray> photos = m_form->photos();
    if (index < 0 || index >= photos.size())
        co_return;
    const QString removeText = i18n(QStringLiteral("remove"));
    auto* remove = new QPushButton(theme::materialIcon(knifeglyph::deleteBin, colors::blankColor, 20), removeText);
    remove->setObjectName(QStringLiteral("removePhotoButton"));
    remove->setAccessibleName(removeText);
    remove->setFont(theme::font(16, 600));
    theme::styleButton(remove, theme::ButtonKind::Danger);
    QWidget* content = createPhotoDialog(QImage::fromData(photos.at(index)), remove);
    QPointer<QWidget> dialog(content);
    // The dialog is captured as a QPointer, so a dialog closed before the confirmation returns is
    // not closed a second time.
    connect(remove, &QPushButton::clicked, this, [this, dialog, index] {
        launch(this, confirmPhotoRemoval(dialog, index), "KnifePhotoStrip::confirmPhotoRemoval");
    });
    // Nothing follows the dialog: the strip is not touched after it closes.
    co_await showDialog(this, content);
}

QCoro::Task<> KnifePhotoStrip::confirmPhotoRemoval(QPointer<QWidget> photoDialog, int index)
{
    QPointer<KnifePhotoStrip> self(this);
    const bool confirmed =
        co_await confirmSheet(this, i18n(QStringLiteral("warning")), i18n(QStringLiteral("youWantDeleteThisImage")),
                              i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel")));
    // Nothing is removed on cancel, or if the strip is gone or no longer shown.
    if (!confirmed || !(self && self->isShown()))
        co_return;
    // The form is changed first, then the photo dialog is closed if it is still open, and the
    // tiles are rebuilt last so they match the form.
    self->m_form->removePhoto(index);
    if (photoDialog)
        closeModal(photoDialog);
    self->refresh();
}

QCoro::Task<> KnifePhotoStrip::reloadMissingPhotos()
{
    // A second tap during a reload, or a tap with nothing missing, does nothing.
    if (m_reloading || m_form->missingPhotos().isEmpty())
        co_return;
    QPointer<KnifePhotoStrip> self(this);
    // A copy of the missing list is kept, so restorePhotos pairs each answer with the entry it was
    // downloaded for.
    const QList<KnifeForm::MissingPhoto> wanted = m_form->missingPhotos();
    QStringList urls;
    for (const KnifeForm::MissingPhoto& photo : wanted)
        urls << photo.url;
    // Up to the download limit: the placeholders say what is awaited, and the form stays usable.
    m_reloading = true;
    refresh();
    QList<std::optional<QByteArray>> downloads;
    try {
        // If a download throws, `downloads` stays empty and restorePhotos receives no answers.
        downloads = co_await downloadEach(urls);
    } catch (...) {
        logCaught("KnifePhotoStrip::reloadMissingPhotos"); // the photos stay named as missing
    }
    if (!(self && self->isShown()))
        co_return;
    self->m_reloading = false;
    // Answers arrive in the same order as `wanted`.
    self->m_form->restorePhotos(wanted, downloads);
    self->refresh();
}
