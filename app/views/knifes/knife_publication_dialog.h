#pragma once

#include "models/knife.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ToggleSwitch;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What "Salvar" hands back: the dialog's copy of the publication settings.
struct PublicationChoice
{
    bool isPublic = false;
    QString title;
    QString description;
    bool showPrice = false;
    bool highlighted = false;
};

// The content of a knife's publication dialog. It works on a copy of the
// knife's settings: nothing reaches the knife unless the caller applies the
// choice that "Salvar" closes the dialog with.
class KnifePublicationDialog : public QWidget
{
    Q_OBJECT
public:
    KnifePublicationDialog(const Knife& knife, QString publicCode, std::optional<QString> publicUrl,
                           std::function<void(QString)> openLink, QWidget* parent = nullptr);

    PublicationChoice choice() const;

    ToggleSwitch* publishSwitch() const { return m_switch; }
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPushButton* showPriceChip() const { return m_showPrice; }
    QPushButton* highlightChip() const { return m_highlight; }
    QLabel* codeLabel() const { return m_code; }
    QPushButton* linkButton() const { return m_link; }
    QPushButton* copyLinkButton() const { return m_copy; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

    static constexpr int contentWidth = 520;

private:
    std::optional<QString> m_url;
    ToggleSwitch* m_switch;
    QLineEdit* m_title;
    QPlainTextEdit* m_description;
    QPushButton* m_showPrice;
    QPushButton* m_highlight;
    QLabel* m_code;
    QPushButton* m_link = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
