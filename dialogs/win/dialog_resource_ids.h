#pragma once
// Resource ids of the dialogs' pictures and texts (shared with
// dialog_resources.rc).
#define TREVALLE_PNG_WIZARD_DEFAULT 200
#define TREVALLE_ICO_UPGRADE_QUESTION 201
#define TREVALLE_ICO_PASSWORD 202
#define TREVALLE_TEXTS 203
