#pragma once
// The report server's SOAP interface QuvWebReport: its remotable data types
// and its operations. The server renders a document of the company database
// through a named report template and answers with the result's bytes.
//
// Every property of a data type is optional: assigning it sets its specified
// flag, and only specified properties are written to a request, so an object
// whose properties were never assigned goes out as an element without
// children. Date-times are held by value: nothing to release.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "platform/soap/soap.h"

namespace QuvWebReportService {

inline constexpr const char* kNamespace = "http://quvWebReport/";
inline constexpr const char* kEncoding = "UTF-8";
inline constexpr const char* kSoapAction = "";

// The common base of the data types: their properties, in declared order.
class Remotable {
public:
    using Value = std::variant<QString, bool, double, QDateTime>;

    virtual ~Remotable() = default;
    // The XML type name in the service namespace.
    virtual const char* typeName() const = 0;

    bool isSpecified(const char* property) const;
    // <elementName> with a child for each specified property.
    void writeTo(pugi::xml_node& parent, const char* elementName) const;

protected:
    explicit Remotable(std::vector<const char*> elements);
    void set(int index, Value value) { props_[size_t(index)].value = std::move(value); }
    template <class T>
    T get(int index) const
    {
        const auto& v = props_[size_t(index)].value;
        return v ? std::get<T>(*v) : T{};
    }

private:
    struct Property {
        const char* element;
        std::optional<Value> value;
    };
    std::vector<Property> props_;
};

class accessClass : public Remotable {
public:
    accessClass() : Remotable({"dataBase", "fileType", "password", "reportName", "user"}) {}
    const char* typeName() const override { return "accessClass"; }
    QString dataBase() const { return get<QString>(0); }
    void setDataBase(const QString& v) { set(0, v); }
    QString fileType() const { return get<QString>(1); }
    void setFileType(const QString& v) { set(1, v); }
    QString password() const { return get<QString>(2); }
    void setPassword(const QString& v) { set(2, v); }
    QString reportName() const { return get<QString>(3); }
    void setReportName(const QString& v) { set(3, v); }
    QString user() const { return get<QString>(4); }
    void setUser(const QString& v) { set(4, v); }
};

class parametersClass : public Remotable {
public:
    parametersClass() : Remotable({"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}) {}
    const char* typeName() const override { return "parametersClass"; }
    QDateTime dataDoc() const { return get<QDateTime>(0); }
    void setDataDoc(const QDateTime& v) { set(0, v); }
    bool marcheazaListare() const { return get<bool>(1); }
    void setMarcheazaListare(bool v) { set(1, v); }
    QString nrDoc() const { return get<QString>(2); }
    void setNrDoc(const QString& v) { set(2, v); }
    QString tipDoc() const { return get<QString>(3); }
    void setTipDoc(const QString& v) { set(3, v); }
};

class parametersClassListaDocCuData : public Remotable {
public:
    parametersClassListaDocCuData() : Remotable({"dataList", "numeLista", "partener"}) {}
    const char* typeName() const override { return "parametersClassListaDocCuData"; }
    QDateTime dataList() const { return get<QDateTime>(0); }
    void setDataList(const QDateTime& v) { set(0, v); }
    QString numeLista() const { return get<QString>(1); }
    void setNumeLista(const QString& v) { set(1, v); }
    QString partener() const { return get<QString>(2); }
    void setPartener(const QString& v) { set(2, v); }
};

class paramDataList : public Remotable {
public:
    paramDataList()
        : Remotable({"cursRaportare", "dataIncep", "dataIncepBal", "dataIncepFin", "dataSf", "dataSfBal", "dataSfFin",
                     "monedaRaportare", "titluRaport", "whereClause"})
    {
    }
    const char* typeName() const override { return "paramDataList"; }
    double cursRaportare() const { return get<double>(0); }
    void setCursRaportare(double v) { set(0, v); }
    QDateTime dataIncep() const { return get<QDateTime>(1); }
    void setDataIncep(const QDateTime& v) { set(1, v); }
    QDateTime dataIncepBal() const { return get<QDateTime>(2); }
    void setDataIncepBal(const QDateTime& v) { set(2, v); }
    QDateTime dataIncepFin() const { return get<QDateTime>(3); }
    void setDataIncepFin(const QDateTime& v) { set(3, v); }
    QDateTime dataSf() const { return get<QDateTime>(4); }
    void setDataSf(const QDateTime& v) { set(4, v); }
    QDateTime dataSfBal() const { return get<QDateTime>(5); }
    void setDataSfBal(const QDateTime& v) { set(5, v); }
    QDateTime dataSfFin() const { return get<QDateTime>(6); }
    void setDataSfFin(const QDateTime& v) { set(6, v); }
    QString monedaRaportare() const { return get<QString>(7); }
    void setMonedaRaportare(const QString& v) { set(7, v); }
    QString titluRaport() const { return get<QString>(8); }
    void setTitluRaport(const QString& v) { set(8, v); }
    QString whereClause() const { return get<QString>(9); }
    void setWhereClause(const QString& v) { set(9, v); }
};

// The fault detail type (XML type "Exception"): its message_ travels as the
// element "message".
class Exception2 : public Remotable {
public:
    Exception2() : Remotable({"message"}) {}
    const char* typeName() const override { return "Exception"; }
    QString message_() const { return get<QString>(0); }
    void setMessage_(const QString& v) { set(0, v); }
};

// The server's fault: the SOAP fault with the "message" of the detail's
// Exception element, which is also the error's text (the fault string when
// the detail has none).
class Exception : public vx::soap::SoapFault {
public:
    explicit Exception(const vx::soap::SoapFault& fault);
    const QString& message_() const { return messageText_; }

private:
    Exception(const vx::soap::SoapFault& fault, const QString& message);
    QString messageText_;
};

// The operations, posted to the client's address. A report operation whose
// result is nil, absent or empty raises vx::Error: no document came back.
class QuvWebReport {
public:
    explicit QuvWebReport(vx::soap::SoapClient& client) : client_(client) {}

    QByteArray printConfInstPlata(const accessClass& accessPoint, const parametersClassListaDocCuData& paramsCall);
    QByteArray printDoc(const accessClass& accessPoint, const parametersClass& paramsCall);
    QByteArray printDocFaraTip(const accessClass& accessPoint, const parametersClass& parametersClass_);
    QByteArray printFoaieParcurs(const accessClass& accessPoint, const parametersClass& parametersClass_);
    QByteArray printRaportUnParam(const accessClass& accessPoint, const parametersClass& parametersClass_);
    QByteArray printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere);
    QByteArray printRaportDataList(const accessClass& accessPoint, const paramDataList& paramDataList_);
    QByteArray printRaportDataListOLD(const accessClass& accessPoint, const paramDataList& paramDataList_);
    QByteArray printSalRaportFaraParam(const accessClass& accessPoint);
    QString version();

    // A parameter: a data type's element, or a string element.
    struct Param {
        const char* name;
        std::variant<const Remotable*, QString> value;
    };

private:
    vx::soap::SoapResponse invoke(const char* operation, const std::vector<Param>& params);
    QByteArray bytes(const char* operation, const std::vector<Param>& params);

    vx::soap::SoapClient& client_;
};

}  // namespace QuvWebReportService
