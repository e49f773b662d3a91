#include "views/settings/locale_process.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/modal_layer.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* actionButton(QWidget* parent, const QString& text, const QString& objectName)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(56);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 20px; background: white; }"
                                         "QPushButton:hover { background: #F7F0F2; }"
                                         "QPushButton:focus { background: #F1E5E9; }")
                              .arg(colors::primaryColor.name()));
    return button;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    return line;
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
    title->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px; font-weight: 600; padding-bottom: 12px;"));
    layout->addWidget(title);
    layout->addWidget(separator(sheet));
    auto* portuguese = actionButton(sheet, i18n(QStringLiteral("portuguese")), QStringLiteral("portugueseAction"));
    layout->addWidget(portuguese);
    layout->addWidget(separator(sheet));
    auto* english = actionButton(sheet, i18n(QStringLiteral("english")), QStringLiteral("englishAction"));
    layout->addWidget(english);
    QObject::connect(portuguese, &QPushButton::clicked, sheet,
                     [sheet] { closeModal(sheet, QStringLiteral("pt_BR")); });
    QObject::connect(english, &QPushButton::clicked, sheet, [sheet] { closeModal(sheet, QStringLiteral("en_US")); });

    // Close first, then switch: the sheet never redraws in the new language.
    const std::any choice = co_await showModalBottomSheet(context, sheet, true);
    if (const auto* locale = std::any_cast<QString>(&choice))
        Localization::instance().setLocale(*locale);
}
