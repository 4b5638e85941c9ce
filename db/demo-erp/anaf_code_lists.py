#!/usr/bin/env python3
"""Writes the demo ERP's countries, border crossings, customs offices and counties
from the code lists that ANAF publishes inside the annotations of its
e-Transport schema (data/anaf/schema_ETR_v2.xsd), so that every code means what
it means at ANAF. A country is kept only when ANAF's business rules
(data/anaf/etransport-validation-v2.0.2.sch) accept its code too: the schema
still lists some that the rules refuse ("AN", "XC", "XL").

    db/demo-erp/anaf_code_lists.py    rewrites gen/21-anaf-code-lists.sql and
                                      company/80-counties.sql

Run it again when ANAF publishes a new schema, and commit the output.
"""
import pathlib
import re
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
XSD = HERE.parent.parent / "data" / "anaf" / "schema_ETR_v2.xsd"
SCH = HERE.parent.parent / "data" / "anaf" / "etransport-validation-v2.0.2.sch"
XS = "{http://www.w3.org/2001/XMLSchema}"

# Two-letter county codes (ISO 3166-2:RO without "RO-") by ANAF's numeric code;
# the e-Factura invoices name counties by them.
COUNTY_LETTERS = {
    1: "AB", 2: "AR", 3: "AG", 4: "BC", 5: "BH", 6: "BN", 7: "BT", 8: "BV", 9: "BR", 10: "BZ",
    11: "CS", 12: "CJ", 13: "CT", 14: "CV", 15: "DB", 16: "DJ", 17: "GL", 18: "GJ", 19: "HR", 20: "HD",
    21: "IL", 22: "IS", 23: "IF", 24: "MM", 25: "MH", 26: "MS", 27: "NT", 28: "OT", 29: "PH", 30: "SM",
    31: "SJ", 32: "SB", 33: "SV", 34: "TR", 35: "TM", 36: "TL", 37: "VS", 38: "VL", 39: "VN", 40: "B",
    51: "CL", 52: "GR",
}


def code_lists():
    """{simple type name: [(code, name)]} from the annotation before each type."""
    lists = {}
    text = None
    for node in ET.parse(XSD).getroot():
        if node.tag == XS + "annotation":
            text = " ".join("".join(node.itertext()).split())
        elif node.tag == XS + "simpleType":
            if text:
                pairs = re.findall(r'"([0-9A-Z]+)"\s+([^"]+?)\s*(?="|$)', text)
                codes = [e.get("value") for e in node.iter(XS + "enumeration")]
                if pairs and {c for c, _ in pairs} == set(codes):
                    lists[node.get("name")] = pairs
            text = None
    return lists


def rule_codes(context):
    """The codes that the business rule on an attribute (context "//@codTara")
    accepts: the list inside its contains(' AD AE ... ', ...) test."""
    sch = ET.parse(SCH).getroot()
    for rule in sch.iter("{http://purl.oclc.org/dsdl/schematron}rule"):
        if rule.get("context") == context:
            for a in rule.iter("{http://purl.oclc.org/dsdl/schematron}assert"):
                m = re.search(r"contains\('([^']*)'", a.get("test"))
                if m:
                    return set(m.group(1).split())
    raise SystemExit(f"no code list for {context} in {SCH}")


def countries(lists):
    """[(code, name, EU member)] of the schema's countries that the rules accept
    for the partner and the transport organiser alike; a code the annotation
    names twice keeps its first name."""
    accepted = rule_codes("//@codTara") & rule_codes("//@codTaraOrgTransport")
    seen = {}
    for code, name in lists["CodTaraType"]:
        if code in accepted and code not in seen:
            eu = name.endswith("(UE)")
            seen[code] = (code, re.sub(r"\s*\(UE\)$", "", name), eu)
    return sorted(seen.values())


def q(v):
    return "null" if v is None else "'" + v.replace("'", "''") + "'"


def main():
    lists = code_lists()
    head = "-- Written by db/demo-erp/anaf_code_lists.py from ANAF's e-Transport schema; do not edit.\n\n"

    ptf = []
    for code, name in sorted(lists["CodPtfType"], key=lambda p: int(p[0])):
        m = re.search(r"\(([A-Z]{2})\)", name)
        ptf.append(f"  ({q(code)}, {q(name)}, {q(m.group(1) if m else None)})")
    tari = [f"  ({q(c)}, {q(n)}, {'true' if ue else 'false'})" for c, n, ue in countries(lists)]
    bv = [f"  ({q(c)}, {q(n)})" for c, n in sorted(lists["CodBirouVamalType"], key=lambda p: int(p[0]))]
    (HERE / "gen" / "21-anaf-code-lists.sql").write_text(
        head + "-- Countries whose codes ANAF takes (Greece as \"EL\"); da_nu_ue: a member of the European Union.\n"
        "insert into e_transp_tara (cod_tara, den_tara, da_nu_ue) values\n" + ",\n".join(tari) + ";\n\n"
        "-- Border crossing points; cod_tara is the neighbouring country.\n"
        "insert into e_transp_ptf (cod_ptf, den_ptf, cod_tara) values\n" + ",\n".join(ptf) + ";\n\n"
        "-- Customs offices.\n"
        "insert into e_transp_birou_vamal (cod_birou_vamal, den_birou_vamal) values\n" + ",\n".join(bv) + ";\n")

    counties = []
    for code, name in sorted(lists["CodJudetType"], key=lambda p: int(p[0])):
        counties.append(f"  ({q(name)}, {q(COUNTY_LETTERS[int(code)])}, {q(code.zfill(2))})")
    (HERE / "company" / "80-counties.sql").write_text(
        head + "-- Counties by ANAF's names, with their letters and ANAF's numeric codes.\n"
        "insert into judet (judet, cod_judet, cod_numeric_judet) values\n" + ",\n".join(counties) + ";\n")


if __name__ == "__main__":
    main()
