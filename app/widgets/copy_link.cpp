#include "widgets/copy_link.h"

#include "platform/clipboard.h"
#include "platform/platform_registry.h"
#include "widgets/snackbar.h"

bool copyLinkWithToast(const QWidget* context, const std::optional<QString>& link, const QString& missingText)
{
    if (!link) {
        if (!missingText.isEmpty())
            showToast(context, missingText);
        return false;
    }
    facility<Clipboard>().setText(*link);
    showToast(context, QStringLiteral("Link copiado"));
    return true;
}
