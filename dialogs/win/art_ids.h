#pragma once
// Resource ids of the dialogs' pictures (shared with dialog_art.rc).
#define TREVALLE_BMP_WIZARD_DEFAULT 200
#define TREVALLE_ICO_UPGRADE_QUESTION 201
#define TREVALLE_ICO_PASSWORD 202
