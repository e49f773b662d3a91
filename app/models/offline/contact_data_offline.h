#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AuthUsers;
class ContactFields;

// A row of the old local database's `clients` or `suppliers` table; every
// column may be empty.
struct ContactDataOffline
{
    std::optional<qint64> id;
    std::optional<QString> nome;
    std::optional<QString> sobrenome;
    std::optional<QString> tipoDocument;
    std::optional<QString> cpfCnpj;
    std::optional<QString> rgIe;
    std::optional<QString> email;
    std::optional<QString> site;
    std::optional<QString> facebook;
    std::optional<QString> instagram;
    std::optional<QString> telefone;
    std::optional<QString> celular;
    std::optional<QString> rua;
    std::optional<QString> numero;
    std::optional<QString> complemento;
    std::optional<QString> bairro;
    std::optional<QString> cidade;
    std::optional<QString> estado;
    std::optional<QString> cep;
    std::optional<QString> pais;
    std::optional<QByteArray> foto;
    std::optional<QString> notas;

    // Every field but the photo, into the server record's fields; `id` as its
    // decimal text, "null" when absent.
    void copyFieldsTo(ContactFields& record, std::shared_ptr<AuthUsers> authUser) const;
    // The photo as Base64 JPEG (width 900, quality 70); nothing when absent or undecodable.
    static QCoro::Task<std::optional<QString>> photoBase64(std::optional<QByteArray> foto);
};

struct ClientsDataOffline : ContactDataOffline
{
};

struct SuppliersDataOffline : ContactDataOffline
{
};
