#include "views/knifes/knife_publication_section.h"

#include "helpers/async.h"
#include "models/knife_form.h"
#include "platform/platform_registry.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"
#include "services/catalog_config_service.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/copy_link.h"
#include "widgets/custom_text_form_field.h"
#include "widgets/theme.h"
#include "widgets/toggle_switch.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kFieldInset = 4; // the fields draw their frames this far inside their edges

// Writes the form's value into a field only when it differs, so the cursor stays where it is.
void showText(CustomTextFormField* field, const QString& text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

KnifePublicationSection::KnifePublicationSection(std::shared_ptr<KnifeForm> form, QWidget* parent)
    : QFrame(parent), m_form(std::move(form))
{
    setObjectName(QStringLiteral("publicationCard"));
    setStyleSheet(QStringLiteral("#publicationCard { background: %1; border: 1px solid %2;"
                                 " border-radius: 8px; }")
                      .arg(colors::blankColor.name(), colors::dividerColor.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->setSpacing(4);

    const QString heading = QStringLiteral("Publicação no catálogo");
    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("publicationHeader"));
    m_header->setAccessibleName(heading);
    m_header->setText(heading);
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setIcon(theme::materialIcon(knifeglyph::storefront, colors::primaryColor, 24));
    m_header->setIconSize(QSize(24, 24));
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent;"
                                           " font-size: 17px; font-weight: 600; color: %1;"
                                           " padding: 10px 8px; text-align: left; }"
                                           "QToolButton:focus { background: %2; }")
                                .arg(colors::blackColor.name(), colors::primaryHoverColor.name()));
    connect(m_header, &QToolButton::toggled, this, &KnifePublicationSection::setExpanded);
    m_arrow = new QToolButton(this);
    m_arrow->setObjectName(QStringLiteral("publicationArrow"));
    m_arrow->setAccessibleName(heading);
    m_arrow->setFocusPolicy(Qt::NoFocus);
    m_arrow->setIconSize(QSize(24, 24));
    m_arrow->setFixedSize(40, 40);
    theme::styleButton(m_arrow, theme::ButtonKind::Icon);
    connect(m_arrow, &QToolButton::clicked, m_header, &QToolButton::toggle);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(0);
    headerRow->addWidget(m_header, 1);
    headerRow->addWidget(m_arrow);
    layout->addLayout(headerRow);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("publicationContent"));
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(8, 0, 8, 0);
    content->setSpacing(6);

    m_isPublic = new ToggleSwitch(QStringLiteral("Publicar no catálogo"), m_content);
    m_isPublic->setObjectName(QStringLiteral("isPublicSwitch"));
    connect(m_isPublic, &ToggleSwitch::clicked, this, [this](bool on) {
        m_form->setPublic(on);
        showText(m_title, m_form->text(KnifeForm::Text::PublicTitle));
        refreshLink();
    });
    // The switches start where the fields draw their frames.
    auto* publicRow = new QHBoxLayout;
    publicRow->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
    publicRow->addWidget(m_isPublic);
    content->addLayout(publicRow);

    CustomTextFormFieldOptions titleOptions;
    titleOptions.labelText = QStringLiteral("Título público");
    titleOptions.hintText = titleOptions.labelText;
    titleOptions.onChanged = [this](const QString& text) { m_form->setText(KnifeForm::Text::PublicTitle, text); };
    m_title = new CustomTextFormField(std::move(titleOptions), m_content);
    m_title->setObjectName(QStringLiteral("publicTitleField"));
    content->addWidget(m_title);

    CustomTextFormFieldOptions descriptionOptions;
    descriptionOptions.labelText = QStringLiteral("Descrição pública");
    descriptionOptions.multiline = true;
    descriptionOptions.onChanged = [this](const QString& text) {
        m_form->setText(KnifeForm::Text::PublicDescription, text);
    };
    m_description = new CustomTextFormField(std::move(descriptionOptions), m_content);
    m_description->setObjectName(QStringLiteral("publicDescriptionField"));
    content->addWidget(m_description);

    auto* switches = new QHBoxLayout;
    switches->setContentsMargins(kFieldInset, 0, kFieldInset, 0);
    switches->setSpacing(16);
    m_showPrice = new ToggleSwitch(QStringLiteral("Mostrar preço"), m_content);
    m_showPrice->setObjectName(QStringLiteral("showPriceSwitch"));
    connect(m_showPrice, &ToggleSwitch::clicked, this, [this](bool on) { m_form->setShowPrice(on); });
    m_highlighted = new ToggleSwitch(QStringLiteral("Destacar faca"), m_content);
    m_highlighted->setObjectName(QStringLiteral("highlightedSwitch"));
    connect(m_highlighted, &ToggleSwitch::clicked, this, [this](bool on) { m_form->setHighlighted(on); });
    switches->addWidget(m_showPrice, 1);
    switches->addWidget(m_highlighted, 1);
    content->addLayout(switches);

    CustomTextFormFieldOptions slugOptions;
    slugOptions.labelText = QStringLiteral("Código/link público");
    slugOptions.hintText = QStringLiteral("codigo-da-faca");
    slugOptions.readOnly = true;
    m_slug = new CustomTextFormField(std::move(slugOptions), m_content);
    m_slug->setObjectName(QStringLiteral("publicSlugField"));
    content->addWidget(m_slug);

    m_linkButtons = new QWidget(m_content);
    m_linkButtons->setObjectName(QStringLiteral("linkButtons"));
    auto* links = new QHBoxLayout(m_linkButtons);
    links->setContentsMargins(4, 4, 4, 4);
    links->setSpacing(8);
    auto* copy = theme::outlinedIconButton(knifeglyph::contentCopy, QStringLiteral("Copiar link"),
                                           QStringLiteral("copyLinkButton"), m_linkButtons);
    connect(copy, &QPushButton::clicked, this, &KnifePublicationSection::copyPublicLink);
    auto* open = theme::outlinedIconButton(knifeglyph::openInNew, QStringLiteral("Ver página pública"),
                                           QStringLiteral("openLinkButton"), m_linkButtons);
    connect(open, &QPushButton::clicked, this,
            [this] { launch(this, openPublicLink(), "KnifePublicationSection::openPublicLink"); });
    auto* share = theme::outlinedIconButton(knifeglyph::share, QStringLiteral("Compartilhar WhatsApp"),
                                            QStringLiteral("shareWhatsAppButton"), m_linkButtons);
    connect(share, &QPushButton::clicked, this,
            [this] { launch(this, shareOnWhatsApp(), "KnifePublicationSection::shareOnWhatsApp"); });
    links->addWidget(copy);
    links->addWidget(open);
    links->addWidget(share);
    links->addStretch();
    content->addWidget(m_linkButtons);

    layout->addWidget(m_content);
    setExpanded(false);
}

bool KnifePublicationSection::isExpanded() const
{
    return !m_content->isHidden();
}

void KnifePublicationSection::setExpanded(bool expanded)
{
    {
        const QSignalBlocker blocker(m_header);
        m_header->setChecked(expanded);
    }
    m_content->setVisible(expanded);
    m_arrow->setIcon(
        theme::materialIcon(expanded ? knifeglyph::expandLess : knifeglyph::expandMore, colors::darkColor, 24));
}

void KnifePublicationSection::refresh()
{
    m_isPublic->setChecked(m_form->isPublic());
    m_showPrice->setChecked(m_form->showPrice());
    m_highlighted->setChecked(m_form->highlighted());
    showText(m_title, m_form->text(KnifeForm::Text::PublicTitle));
    showText(m_description, m_form->text(KnifeForm::Text::PublicDescription));
    refreshLink();
}

void KnifePublicationSection::refreshLink()
{
    showText(m_slug, m_form->text(KnifeForm::Text::PublicSlug));
    m_linkButtons->setVisible(publicUrl().has_value());
}

std::optional<QString> KnifePublicationSection::publicUrl() const
{
    return m_form->publicUrl(CatalogConfigService::catalogBaseUrl());
}

void KnifePublicationSection::copyPublicLink()
{
    copyLinkWithToast(this, publicUrl());
}

QCoro::Task<> KnifePublicationSection::openPublicLink()
{
    const auto link = publicUrl();
    if (!link)
        co_return;
    co_await facility<UrlLauncher>().launch(QUrl(*link));
}

QCoro::Task<> KnifePublicationSection::shareOnWhatsApp()
{
    if (!publicUrl())
        co_return;
    const QString text = m_form->shareText(CatalogConfigService::catalogBaseUrl());
    const QString subject = m_form->text(KnifeForm::Text::PublicTitle);
    co_await facility<ShareSheet>().share(text, subject);
}
