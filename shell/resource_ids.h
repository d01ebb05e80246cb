#pragma once
// Resource ids of Trevalle's own resources (the texts use 41000 and up).
#define IDI_TREVALLE 1
#define IDB_WIZARD_PICTURE 100
