#include "models/offline/contact_data_offline.h"

#include "helpers/logging.h"
#include "helpers/picker_image.h"
#include "models/contact_fields.h"

void ContactDataOffline::copyFieldsTo(ContactFields& record, std::shared_ptr<AuthUsers> authUser) const
{
    record.id = id ? QString::number(*id) : QStringLiteral("null");
    record.authUser = std::move(authUser);
    record.firstName = nome;
    record.lastName = sobrenome;
    record.documentType = tipoDocument;
    record.documentNumber = cpfCnpj;
    record.stateRegistration = rgIe;
    record.email = email;
    record.website = site;
    record.facebook = facebook;
    record.instagram = instagram;
    record.phone = telefone;
    record.mobile = celular;
    record.street = rua;
    record.number = numero;
    record.complement = complemento;
    record.neighborhood = bairro;
    record.city = cidade;
    record.state = estado;
    record.postalCode = cep;
    record.country = pais;
    record.notes = notas;
}

QCoro::Task<std::optional<QString>> ContactDataOffline::photoBase64(std::optional<QByteArray> foto)
{
    try {
        // Built apart from the co_await: g++ 12 may destroy a temporary inside it twice.
        auto converting = PickerImage::resizeImagesBase64(std::move(foto));
        co_return co_await std::move(converting);
    } catch (const std::exception& e) {
        // A photo that does not decode is left out; the contact still goes.
        qCWarning(lcApp).noquote() << "A contact photo of the backup could not be converted:" << e.what();
        co_return std::nullopt;
    }
}
