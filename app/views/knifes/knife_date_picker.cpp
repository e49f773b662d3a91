/*
 * Shows a modal calendar for picking the knife's date and answers the chosen day once the dialog
 * closes. The widgets are built fresh on each call: a styled QCalendarWidget limited to the range
 * KnifeForm gives from today, with Cancel and OK buttons below it. The calendar can be closed
 * three ways: Cancel closes it with no value, OK closes it with the selected date, and activating
 * a day closes it at once with that day. The coroutine waits on showDialog and turns its std::any
 * result back into an optional date.
 */
#include "views/knifes/knife_date_picker.h"

#include "models/knife_form.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/modal_layer.h"
#include "widgets/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The calendar on a dark ground; its actions in the light pink of the dark theme.
const QColor& kPink = colors::darkAccentColor;
const QColor& kDisabledGrey = colors::noteColor;

QString darkStyle()
{
    // The placeholders follow the order of the arg call: %1 is the selection background, %2 the
    // text, %3 disabled days, %4 the ground (used twice), %5 alternate rows, %6 menus and spin
    // boxes, %7 the navigation bar. qt_calendar_navigationbar is the object name Qt gives the
    // calendar's top bar.
    return QStringLiteral("#datePicker { background: %4; }"
                          "QCalendarWidget QWidget { alternate-background-color: %5; }"
                          "QCalendarWidget QAbstractItemView { background: %4; color: %2;"
                          " selection-background-color: %1; selection-color: %2; }"
                          "QCalendarWidget QAbstractItemView:disabled { color: %3; }"
                          "QCalendarWidget QToolButton { color: %2; background: transparent; font-size: 15px;"
                          " padding: 4px 8px; }"
                          "QCalendarWidget QMenu { background: %6; color: %2; }"
                          "QCalendarWidget QSpinBox { color: %2; background: %6; }"
                          "#qt_calendar_navigationbar { background: %7; }"
                          "QPushButton { font-size: 15px; font-weight: 600; }")
               .arg(colors::primaryColor.name(), colors::blankColor.name(), kDisabledGrey.name(),
                    colors::darkSurfaceColor.name(), colors::darkAlternateColor.name(), colors::darkRaisedColor.name(),
                    colors::darkBarColor.name()) +
           // The actions as the text buttons of any dialog, in the pink that reads on the dark ground.
           theme::buttonStyleSheet(theme::ButtonKind::Text, kPink);
}

} // namespace

QCoro::Task<std::optional<QDate>> pickKnifeDate(QWidget* context, std::optional<QDate> marked)
{
    const QDate today = QDate::currentDate();
    // Both ends are worked out once from the same today, and the clamp below needs first to be no
    // later than last.
    const QDate first = KnifeForm::firstPickableDate(today);
    const QDate last = KnifeForm::lastPickableDate(today);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("datePicker"));
    content->setStyleSheet(darkStyle());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 8);
    auto* calendar = new QCalendarWidget(content);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    // The locale is fixed here rather than taken from the app's language, so month and day names
    // always come in Brazilian Portuguese.
    calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar->setFirstDayOfWeek(Qt::Sunday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    QTextCharFormat weekend;
    weekend.setForeground(kPink);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // The opening date is clamped into the range: a marked date before first opens at first, and
    // with no mark the calendar opens at today, clamped the same way.
    calendar->setSelectedDate(std::clamp(marked.value_or(today), first, last));
    calendar->setMinimumSize(320, 280);
    // The style's stock arrows (green on this theme) give way to white chevrons.
    const std::pair<const char*, char16_t> arrows[] = {{"qt_calendar_prevmonth", knifeglyph::chevronLeft},
                                                       {"qt_calendar_nextmonth", knifeglyph::chevronRight}};
    for (const auto& [name, glyph] : arrows) {
        // The month arrows are found by Qt's internal object names; if a name is not found, that
        // arrow keeps its stock icon and nothing else changes.
        if (auto* arrow = calendar->findChild<QToolButton*>(QLatin1String(name))) {
            QIcon icon = theme::materialIcon(glyph, colors::blankColor, 22);
            // At either end of the range the arrow is disabled: grey, not white.
            icon.addPixmap(theme::materialIcon(glyph, kDisabledGrey, 22).pixmap(22, 22), QIcon::Disabled);
            arrow->setIcon(icon);
            arrow->setIconSize(QSize(22, 22));
        }
    }
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"), content);
    ok->setObjectName(QStringLiteral("datePickerOk"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // Each connection uses content as its context object, so it goes away together with the
    // dialog's widget.
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeModal(content); });
    QObject::connect(ok, &QPushButton::clicked, content,
                     [content, calendar] { closeModal(content, calendar->selectedDate()); });
    // activated fires when a day is double-clicked or Enter is pressed on it, which ends the
    // dialog without needing OK.
    QObject::connect(calendar, &QCalendarWidget::activated, content,
                     [content](const QDate& date) { closeModal(content, date); });

    const std::any result = co_await showDialog(context, content);
    // The pointer form of any_cast answers null when the result holds no QDate, as after Cancel,
    // and that case becomes nullopt.
    if (const QDate* picked = std::any_cast<QDate>(&result))
        co_return *picked;
    co_return std::nullopt;
}
