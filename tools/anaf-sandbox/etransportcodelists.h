#pragma once

// The code lists of ANAF's e-Transport business rules (the BR-CL rules), written as the rules test them: codes
// separated by single blanks, with a blank at each end.

namespace vx::sandbox {

extern const char* const kCountryCodes;        // ISO 3166-1 country codes, Greece as "EL" (BR-CL-001, BR-CL-010)
extern const char* const kCountyCodes;         // county codes (BR-CL-002)
extern const char* const kUnitCodes;           // UN/ECE Recommendations 20 and 21 units of measure (BR-CL-003)
extern const char* const kOperationCodes;      // operation types (BR-CL-004)
extern const char* const kPurposeCodes;        // operation purposes (BR-CL-005)
extern const char* const kBorderPointCodes;    // border crossing points (BR-CL-006)
extern const char* const kCustomsOfficeCodes;  // customs offices (BR-CL-007)
extern const char* const kConfirmationCodes;   // confirmation types (BR-CL-008)
extern const char* const kDocumentCodes;       // transport document types (BR-CL-009)

}  // namespace vx::sandbox
