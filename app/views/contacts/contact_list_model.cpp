#include "views/contacts/contact_list_model.h"

#include "helpers/localization.h"
#include "helpers/public_links.h"

namespace {

QString haystack(const ContactFields& contact)
{
    // A separator the normaliser keeps apart from letters, so that a search
    // cannot match across two fields.
    const QChar gap(0x1F);
    QString text;
    for (const std::optional<QString>* part :
         {&contact.firstName, &contact.lastName, &contact.email, &contact.documentNumber, &contact.city}) {
        text += normalizeText(*part) + gap;
    }
    // The full name also as one piece, so that "ana souza" finds Ana Souza.
    return text + normalizeText(contact.firstName.value_or(QString()) + contact.lastName.value_or(QString()));
}

} // namespace

ContactListModel::ContactListModel(Subtitle subtitle, QObject* parent)
    : QAbstractListModel(parent), m_subtitle(subtitle)
{
}

void ContactListModel::setContacts(QList<ContactPtr> contacts)
{
    beginResetModel();
    m_all = std::move(contacts);
    // Built on the first search: the list shows without waiting for them.
    m_haystacks.clear();
    refilter();
    endResetModel();
}

void ContactListModel::setFilter(const QString& text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    refilter();
    endResetModel();
}

void ContactListModel::refilter()
{
    m_rows.clear();
    const QString needle = normalizeText(m_filter);
    if (!needle.isEmpty() && m_haystacks.size() != m_all.size()) {
        m_haystacks.clear();
        m_haystacks.reserve(m_all.size());
        for (const ContactPtr& contact : std::as_const(m_all))
            m_haystacks.append(contact ? haystack(*contact) : QString());
    }
    for (int i = 0; i < m_all.size(); ++i) {
        if (m_all.at(i) && (needle.isEmpty() || m_haystacks.at(i).contains(needle)))
            m_rows.append(i);
    }
}

ContactPtr ContactListModel::contactAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    return m_all.at(m_rows.at(row));
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    const ContactPtr contact = contactAt(index.row());
    if (!contact)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return title(*contact);
    case Qt::AccessibleTextRole: {
        const QString sub = subtitle(*contact, m_subtitle);
        return sub.isEmpty() ? title(*contact) : title(*contact) + QStringLiteral(", ") + sub;
    }
    case SubtitleRole:
        return subtitle(*contact, m_subtitle);
    case PhotoRole:
        return contact->photo.value_or(QString());
    default:
        return {};
    }
}

QString ContactListModel::title(const ContactFields& contact)
{
    return contact.firstName.value_or(QString()) + QLatin1Char(' ') + contact.lastName.value_or(QString());
}

QString ContactListModel::subtitle(const ContactFields& contact, Subtitle style)
{
    const QString email = contact.email.value_or(QString());
    if (email.isEmpty())
        return QString();
    return i18n(QStringLiteral("email")) +
           (style == Subtitle::LabelColon ? QStringLiteral(": ") : QStringLiteral(" ")) + email;
}
