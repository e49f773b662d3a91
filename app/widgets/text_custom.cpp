#include "widgets/text_custom.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kCheckSize = 16;
}

TextCustom::TextCustom(ObservableBool* valid, const QString& text, QWidget* parent) : QWidget(parent), m_valid(valid)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("ruleText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colors::blankColor);
    m_text->setPalette(palette);
    layout->addWidget(m_text, 1);

    // Keeps its size when empty so the texts do not shift as rules pass.
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("ruleCheck"));
    m_check->setFixedSize(kCheckSize, kCheckSize);
    layout->addWidget(m_check, 0, Qt::AlignVCenter);

    if (valid)
        connect(valid, &ObservableBool::changed, this, &TextCustom::refresh);
    refresh();
}

QString TextCustom::text() const
{
    return m_text->text();
}

bool TextCustom::isCheckVisible() const
{
    return !m_check->pixmap().isNull();
}

void TextCustom::refresh()
{
    const bool valid = isValid();
    m_text->setFont(theme::publicSans(12, valid ? 700 : 500));
    if (valid)
        m_check->setPixmap(theme::materialIcon(theme::icon::check, colors::primaryColor, kCheckSize)
                               .pixmap(QSize(kCheckSize, kCheckSize), devicePixelRatioF()));
    else
        m_check->clear();
}
