#pragma once

// Row kinds of a catalogue.
enum PARKIND {
    PARKIND_HEADING = 0, // section heading, no value
    PARKIND_DISPLAY = 1, // shown, never edited
    PARKIND_TEXT = 2,    // edited as text
    PARKIND_LIST = 3,    // edited by choosing from a list
};

// One catalogue row: section, item number, caption key (group "PARAMETER"
// of the language file) and row kind. A catalogue ends with a record whose
// caption key is empty.
struct PARITEM
{
    int nSection;
    int nItem;
    const char* strCaption;
    int nKind;
};

extern const PARITEM* const g_catalogueV;
extern const PARITEM* const g_catalogueM;
extern const PARITEM* const g_catalogueR;
extern const PARITEM* const g_catalogueS;
extern const PARITEM* const g_catalogueT;

// Searches over a catalogue; every loop stops at the end record.
int FindCatalogIndex(const PARITEM* catalogue, int item);
int CountSectionItems(const PARITEM* catalogue, int section);
int GetSectionItem(const PARITEM* catalogue, int section, int index);
// Number of records before the end record.
int CatalogueLength(const PARITEM* catalogue);
