#pragma once

#include <QCoroTask>
#include <QFrame>

#include <memory>

class CustomTextFormField;
class KnifeForm;
class QToolButton;
class ToggleSwitch;

// The knife editor's catalogue publication: a card that expands and collapses,
// with the publish switch, the public title and description, the price and
// highlight switches, the read-only public code and, when the knife has a
// public link, the buttons that copy, open and share it.
class KnifePublicationSection : public QFrame
{
    Q_OBJECT
public:
    KnifePublicationSection(std::shared_ptr<KnifeForm> form, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    // Redraws everything from the form.
    void refresh();
    // Redraws the public code and the link buttons (the code field changes them).
    void refreshLink();

private:
    std::optional<QString> publicUrl() const;
    void copyPublicLink();
    QCoro::Task<> openPublicLink();
    QCoro::Task<> shareOnWhatsApp();

    std::shared_ptr<KnifeForm> m_form;
    QToolButton* m_header = nullptr;
    QToolButton* m_arrow = nullptr;
    QWidget* m_content = nullptr;
    ToggleSwitch* m_isPublic = nullptr;
    ToggleSwitch* m_showPrice = nullptr;
    ToggleSwitch* m_highlighted = nullptr;
    CustomTextFormField* m_title = nullptr;
    CustomTextFormField* m_description = nullptr;
    CustomTextFormField* m_slug = nullptr;
    QWidget* m_linkButtons = nullptr;
};
