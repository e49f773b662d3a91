#pragma once

#include <QCoroTask>
#include <QDate>

#include <optional>

class QWidget;

// The purchase date picker over `context`: a dark calendar in Portuguese,
// from 1 January of last year to 1 January of next year, opened at `marked`
// (today when none; a date outside the range opens at its nearest end).
// Answers the date picked, none when cancelled.
QCoro::Task<std::optional<QDate>> pickKnifeDate(QWidget* context, std::optional<QDate> marked);
