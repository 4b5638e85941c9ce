/*
 * Reads the facts the sandbox needs from an e-Transport declaration with pugixml, and computes UIT
 * check digits. readDeclaration loads the XML and records a fault when the declarant differs from
 * the upload's fiscal code. It then takes the first body element present, trying notificare,
 * stergere, confirmare and modifVehicul in that order. That element sets the kind, the UIT and the
 * transport details, and for a notification the goods lines' weights and values are summed.
 * Elements are matched by localName, so the namespace prefix does not matter.
 */
#include "anaf-sandbox/etransportrules.h"

#include <cstdlib>
#include <pugixml.hpp>

#include "anaf-sandbox/xmlnames.h"

namespace vx::sandbox {

namespace {

// Keeps only element children whose local name equals name, in document order.
std::vector<pugi::xml_node> children(pugi::xml_node parent, const std::string& name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && localName(c.name()) == name) out.push_back(c);
    return out;
}

pugi::xml_node child(pugi::xml_node parent, const std::string& name)
{
    auto all = children(parent, name);
    // Returns a null node when the child is absent. pugixml reads attributes of a null node as
    // empty strings, which readDeclaration relies on throughout.
    return all.empty() ? pugi::xml_node() : all.front();
}

// An empty attribute counts as 0. strtod stops at the first character it cannot parse, so "12,5"
// reads as 12.
double amount(const char* s) { return *s ? std::strtod(s, nullptr) : 0.0; }

}  // namespace

std::string uitCheckDigits(const std::string& first14)
{
    unsigned sum = 0;
    for (char c : first14) sum += static_cast<unsigned char>(c);
    // For example, a sum of 1005 gives 1005 % 100 = 5, which is padded to "05".
    std::string digits = std::to_string(sum % 100);
    return digits.size() == 1 ? "0" + digits : digits;
}

bool hasValidCheckDigits(const std::string& uit)
{
    // A value of any length other than 16 fails before the substrings are taken.
    return uit.size() == 16 && uitCheckDigits(uit.substr(0, 14)) == uit.substr(14);
}

DeclarationFacts readDeclaration(const std::string& xml, const std::string& cif)
{
    DeclarationFacts f;
    pugi::xml_document doc;
    // If loading fails, the root is null and every attribute read below is empty. codDeclarant is
    // then "", and a fault is recorded unless cif is also empty.
    doc.load_buffer(xml.data(), xml.size());
    pugi::xml_node root = doc.document_element();
    f.codDeclarant = root.attribute("codDeclarant").value();
    if (f.codDeclarant != cif)
        f.faults.push_back("codDeclarant=" + f.codDeclarant + " nu corespunde cu CIF-ul din cerere (" + cif + ")");
    TransportInfo& info = f.info;
    info.refDeclarant = root.attribute("refDeclarant").value();
    info.postAvarie = root.attribute("declPostAvarie").value();

    if (pugi::xml_node n = child(root, "notificare")) {
        info.tipOp = n.attribute("codTipOperatiune").value();
        pugi::xml_node cor = child(n, "corectie");
        // A notification with a corectie child is a correction and takes that child's UIT.
        // Otherwise cor is null and the UIT stays empty.
        f.kind = cor ? "COR" : "NOT";
        f.uit = cor.attribute("uit").value();
        for (pugi::xml_node g : children(n, "bunuriTransportate")) {
            ++info.nrLinii;
            info.grTotNeta += amount(g.attribute("greutateNeta").value());
            info.grTotBruta += amount(g.attribute("greutateBruta").value());
            info.valTot += amount(g.attribute("valoareLeiFaraTva").value());
        }
        pugi::xml_node pc = child(n, "partenerComercial");
        info.pcTara = pc.attribute("codTara").value();
        info.pcCod = pc.attribute("cod").value();
        info.pcDen = pc.attribute("denumire").value();
        pugi::xml_node dt = child(n, "dateTransport");
        info.nrVeh = dt.attribute("nrVehicul").value();
        info.nrRem1 = dt.attribute("nrRemorca1").value();
        info.nrRem2 = dt.attribute("nrRemorca2").value();
        info.trTara = dt.attribute("codTaraOrgTransport").value();
        info.trCod = dt.attribute("codOrgTransport").value();
        info.trDen = dt.attribute("denumireOrgTransport").value();
        info.dataTransp = dt.attribute("dataTransport").value();
    } else if (pugi::xml_node s = child(root, "stergere")) {
        f.kind = "DEL";
        f.uit = s.attribute("uit").value();
    } else if (pugi::xml_node c = child(root, "confirmare")) {
        f.kind = "CON";
        f.uit = c.attribute("uit").value();
    } else if (pugi::xml_node m = child(root, "modifVehicul")) {
        f.kind = "MVH";
        f.uit = m.attribute("uit").value();
        info.nrVeh = m.attribute("nrVehicul").value();
        info.nrRem1 = m.attribute("nrRemorca1").value();
        info.nrRem2 = m.attribute("nrRemorca2").value();
    }
    return f;
}

}  // namespace vx::sandbox
