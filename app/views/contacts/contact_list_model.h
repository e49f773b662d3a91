#pragma once

#include "models/contact_fields.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <memory>

using ContactPtr = std::shared_ptr<ContactFields>;

// The contacts of a list tab in the server's order, narrowed by the search
// text. A row is drawn from the record itself (no widget per contact).
class ContactListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, PhotoRole };
    // Suppliers write "E-mail: a@b", clients "E-mail a@b".
    enum class Subtitle { LabelBlank, LabelColon };

    explicit ContactListModel(Subtitle subtitle, QObject* parent = nullptr);

    void setContacts(QList<ContactPtr> contacts);
    // Keeps the contacts whose name, e-mail, document number or city contain
    // the text, ignoring case, accents and punctuation.
    void setFilter(const QString& text);
    QString filter() const { return m_filter; }

    int totalCount() const { return int(m_all.size()); }
    ContactPtr contactAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // First name, a blank, last name; a missing part is empty text.
    static QString title(const ContactFields& contact);
    // Nothing without an e-mail.
    static QString subtitle(const ContactFields& contact, Subtitle style);

private:
    void refilter();

    Subtitle m_subtitle;
    QList<ContactPtr> m_all;
    QList<QString> m_haystacks; // normalised search text per contact
    QList<int> m_rows;          // indexes into m_all, in order
    QString m_filter;
};
