#include "widgets/confirm_sheet.h"

#include "utils/colors.h"
#include "widgets/icon_header.h"
#include "widgets/modal_layer.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/theme.h"

#include <any>

QCoro::Task<bool> confirmSheet(QWidget* context, ConfirmSheet sheet)
{
    auto* dialog = new ShowModalDialog(sheet.title, sheet.message, sheet.confirmText, sheet.cancelText);
    dialog->setObjectName(sheet.objectName);
    QObject::connect(dialog, &ShowModalDialog::confirmed, dialog, [dialog] { closeModal(dialog, true); });
    QObject::connect(dialog, &ShowModalDialog::cancelled, dialog, [dialog] { closeModal(dialog, false); });
    QWidget* content = dialog;
    if (sheet.warning)
        content = new IconHeader(theme::icon::warning, colors::warningColor, dialog);
    auto shown = showModalBottomSheet(context, content);
    const std::any result = co_await std::move(shown);
    const bool* confirmed = std::any_cast<bool>(&result);
    co_return confirmed&&* confirmed;
}

QCoro::Task<bool> confirmSheet(QWidget* context, QString title, QString message, QString confirmText,
                               QString cancelText)
{
    return confirmSheet(
        context, ConfirmSheet{std::move(title), std::move(message), std::move(confirmText), std::move(cancelText)});
}
