/*
 * Asks for the interface language in a bottom sheet and applies the answer. The sheet holds a
 * muted title and two row buttons split by rules. Each button closes the sheet with its locale
 * code as the result, and the coroutine sets that locale on Localization once the sheet has
 * closed.
 */
#include "views/settings/locale_process.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/modal_layer.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A 56-pixel row button whose text also serves as its accessible name.
QPushButton* actionButton(QWidget* parent, const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setMinimumHeight(56);
    button->setFont(theme::font(20));
    theme::styleButton(button, theme::ButtonKind::Row);
    return button;
}

QFrame* separator(QWidget* parent)
{
    return theme::horizontalRule(parent, colors::dividerColor);
}
} // namespace

QCoro::Task<> LocaleProcess::showModalLanguageSelect(QWidget* context)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("languageSheet"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 16, 0, 12);
    layout->setSpacing(0);
    auto* title = new QLabel(i18n(QStringLiteral("language")), sheet);
    title->setObjectName(QStringLiteral("languageSheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme::font(14, 600));
    title->setContentsMargins(0, 0, 0, 12);
    QPalette quiet = title->palette();
    quiet.setColor(QPalette::WindowText, colors::noteColor);
    title->setPalette(quiet);
    layout->addWidget(title);
    layout->addWidget(separator(sheet));
    auto* portuguese = actionButton(sheet, i18n(QStringLiteral("portuguese")), QStringLiteral("portugueseAction"));
    layout->addWidget(portuguese);
    layout->addWidget(separator(sheet));
    auto* english = actionButton(sheet, i18n(QStringLiteral("english")), QStringLiteral("englishAction"));
    layout->addWidget(english);
    // The locale code is the modal's result; the connection context is the sheet, so the
    // connection goes away with it.
    QObject::connect(portuguese, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet, QStringLiteral("pt_BR")); });
    QObject::connect(english, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet, QStringLiteral("en_US")); });

    // Close first, then switch: the sheet never redraws in the new language.
    const std::any choice = co_await showModalBottomSheet(context, sheet, true);
    // Any other way of closing leaves no QString in the result, and the current locale stays.
    if (const auto* locale = std::any_cast<QString>(&choice))
        Localization::instance().setLocale(*locale);
}
