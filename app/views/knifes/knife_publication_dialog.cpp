#include "views/knifes/knife_publication_dialog.h"
#include "widgets/toggle_switch.h"

#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/modal_layer.h"
#include "widgets/copy_link.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>

namespace {
QString fieldStyle()
{
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: white; color: black; border: 1px solid %1;"
                          " border-radius: 4px; padding: 8px 10px; font-size: 15px; }"
                          "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %2; padding: 7px 9px; }")
        .arg(colors::greyColor.name(), colors::primaryColor.name());
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(theme::font(13, 500));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colors::labelColor);
    label->setPalette(p);
    label->setBuddy(buddy);
    return label;
}

void updateChipIcon(QPushButton* chip)
{
    chip->setIcon(chip->isChecked() ? theme::materialIcon(knifeglyph::check, colors::darkColor, 18) : QIcon());
}
} // namespace

// ---------------------------------------------------------------- dialog

KnifePublicationDialog::KnifePublicationDialog(const Knife& knife, QString publicCode, std::optional<QString> publicUrl,
                                               std::function<void(QString)> openLink, QWidget* parent)
    : QWidget(parent), m_url(std::move(publicUrl))
{
    setObjectName(QStringLiteral("publicationDialog"));
    setStyleSheet(fieldStyle());
    auto* layout = new QVBoxLayout(this);
    // The dialog is 560 wide at most: 20 on each side leave the 520 of the content.
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Publicação no catálogo"), this);
    title->setObjectName(QStringLiteral("publicationDialogTitle"));
    title->setFont(theme::font(22));
    layout->addWidget(title);

    // 1. The switch, its label at the left.
    auto* switchRow = new QHBoxLayout;
    auto* switchLabel = new QLabel(QStringLiteral("Publicar no catálogo"), this);
    switchLabel->setFont(theme::font(16));
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("publishSwitch"));
    m_switch->setAccessibleName(switchLabel->text());
    m_switch->setChecked(knife.isPublic);
    switchLabel->setBuddy(m_switch);
    switchRow->addWidget(switchLabel, 1);
    switchRow->addWidget(m_switch);
    layout->addLayout(switchRow);

    // 2. Title.
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("publicTitleField"));
    m_title->setAccessibleName(QStringLiteral("Título público"));
    m_title->setText(knife.publicTitle.value_or(knife.model.value_or(QString())));
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(4);
    titleBlock->addWidget(fieldLabel(QStringLiteral("Título público"), m_title, this));
    titleBlock->addWidget(m_title);
    layout->addLayout(titleBlock);

    // 3. Description: two to four lines high, growing with its text.
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("publicDescriptionField"));
    m_description->setAccessibleName(QStringLiteral("Descrição pública"));
    m_description->setTabChangesFocus(true);
    m_description->setPlainText(knife.publicDescription.value_or(QString()));
    const auto fitDescription = [this] {
        const QFontMetrics metrics(m_description->font());
        const int lines = std::clamp(int(m_description->document()->documentLayout()->documentSize().height()), 2, 4);
        const int height = lines * metrics.lineSpacing() + 2 * int(m_description->document()->documentMargin()) + 18;
        m_description->setFixedHeight(height);
    };
    connect(m_description, &QPlainTextEdit::textChanged, this, fitDescription);
    fitDescription();
    auto* descriptionBlock = new QVBoxLayout;
    descriptionBlock->setSpacing(4);
    descriptionBlock->addWidget(fieldLabel(QStringLiteral("Descrição pública"), m_description, this));
    descriptionBlock->addWidget(m_description);
    layout->addLayout(descriptionBlock);

    // 4. The two marks, 16 apart.
    const auto makeChip = [this](const QString& text, const QString& name, bool checked) {
        auto* chip = new QPushButton(text, this);
        chip->setObjectName(name);
        chip->setAccessibleName(text);
        chip->setCheckable(true);
        chip->setChecked(checked);
        chip->setFont(theme::font(14, 500));
        theme::styleButton(chip, theme::ButtonKind::Chip);
        updateChipIcon(chip);
        connect(chip, &QPushButton::toggled, chip, [chip] { updateChipIcon(chip); });
        return chip;
    };
    m_showPrice = makeChip(QStringLiteral("Mostrar preço"), QStringLiteral("showPriceChip"), knife.showPrice);
    m_highlight = makeChip(QStringLiteral("Destacar faca"), QStringLiteral("highlightChip"), knife.highlighted);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(16);
    chips->addWidget(m_showPrice);
    chips->addWidget(m_highlight);
    chips->addStretch(1);
    layout->addLayout(chips);

    // 5. The public code.
    m_code = new QLabel(QStringLiteral("Código/link público: ") + publicCode, this);
    m_code->setObjectName(QStringLiteral("publicCodeText"));
    m_code->setFont(theme::font(12));
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_code);

    // 6. The link, when there is one.
    if (m_url) {
        // The link, then the open-in-new icon; both open it.
        const auto open = [url = *m_url, openLink] {
            if (openLink)
                openLink(url);
        };
        m_link = new QPushButton(*m_url, this);
        m_link->setObjectName(QStringLiteral("publicLinkButton"));
        m_link->setAccessibleName(*m_url);
        m_link->setFlat(true);
        m_link->setFont(theme::font(13));
        theme::styleButton(m_link, theme::ButtonKind::Link);
        m_link->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(m_link, &QPushButton::clicked, this, open);
        auto* icon = new QPushButton(this);
        icon->setObjectName(QStringLiteral("publicLinkOpenButton"));
        icon->setAccessibleName(QStringLiteral("Abrir link"));
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setFlat(true);
        icon->setIcon(theme::materialIcon(knifeglyph::openInNew, colors::primaryColor, 16));
        icon->setIconSize(QSize(16, 16));
        theme::styleButton(icon, theme::ButtonKind::Icon, colors::primaryColor);
        connect(icon, &QPushButton::clicked, this, open);
        auto* linkRow = new QHBoxLayout;
        linkRow->setSpacing(4);
        linkRow->addWidget(m_link, 0);
        linkRow->addWidget(icon, 0);
        linkRow->addStretch(1);
        layout->addLayout(linkRow);
    }

    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("publicationCancelButton"));
    m_cancel->setFont(theme::font(14, 500));
    theme::styleButton(m_cancel, theme::ButtonKind::Text);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeModal(this); });
    buttons->addWidget(m_cancel);
    if (m_url) {
        m_copy = new QPushButton(QStringLiteral("Copiar link"), this);
        m_copy->setObjectName(QStringLiteral("publicationCopyLinkButton"));
        m_copy->setIcon(theme::materialIcon(knifeglyph::contentCopy, colors::primaryColor, 18));
        m_copy->setFont(theme::font(14, 500));
        theme::styleButton(m_copy, theme::ButtonKind::Text);
        connect(m_copy, &QPushButton::clicked, this, [this] { copyLinkWithToast(this, m_url); });
        buttons->addWidget(m_copy);
    }
    m_save = new QPushButton(QStringLiteral("Salvar"), this);
    m_save->setObjectName(QStringLiteral("publicationSaveButton"));
    m_save->setFont(theme::font(14, 600));
    theme::styleButton(m_save, theme::ButtonKind::Primary);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { closeModal(this, choice()); });
    buttons->addWidget(m_save);
    for (QPushButton* button : {m_cancel, m_copy, m_save}) {
        if (button)
            button->setAccessibleName(button->text());
    }
    layout->addLayout(buttons);
}

PublicationChoice KnifePublicationDialog::choice() const
{
    PublicationChoice c;
    c.isPublic = m_switch->isChecked();
    c.title = m_title->text();
    c.description = m_description->toPlainText();
    c.showPrice = m_showPrice->isChecked();
    c.highlighted = m_highlight->isChecked();
    return c;
}
