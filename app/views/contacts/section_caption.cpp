#include "views/contacts/section_caption.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>

SectionCaption::SectionCaption(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 4);
    layout->setSpacing(8);
    m_label = new QLabel(text, this);
    m_label->setFont(theme::font(14));
    QPalette grey = m_label->palette();
    grey.setColor(QPalette::WindowText, colors::noteColor);
    m_label->setPalette(grey);
    layout->addWidget(theme::horizontalRule(this, colors::greyColor), 1);
    layout->addWidget(m_label);
    layout->addWidget(theme::horizontalRule(this, colors::greyColor), 1);
}

void SectionCaption::setText(const QString& text)
{
    m_label->setText(text);
}

QString SectionCaption::text() const
{
    return m_label->text();
}
