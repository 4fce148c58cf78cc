// Resource ids shared by the program and its resource script.
#pragma once

// Dialog templates
#define IDD_LANDER_Q5_DIALOG    101
#define IDD_LOGIN               103
#define IDD_MESSAGE_BOX         164
#define IDD_MENBAN              274
#define IDD_GAMEWND             328
#define IDD_LOGIN_POPUP         1015

// Strings
#define IDS_GAME_TITLE          102
#define IDS_PUBLISHER_GROUP     105
#define IDS_LAUNCHER_TITLE      107
#define IDS_UNINSTALL_LINK      109
#define IDS_LOGIN_URL           114
#define IDS_CLEARING_CACHE      116
#define IDS_DATA_INNER          117
#define IDS_UPDATE_TMP_NAME     118
#define IDS_UNINSTALL_TMP       120
#define IDS_DATA_OUTER          124
#define IDS_PUBLISHER           125
#define IDS_UPDATE_BASE         191
#define IDS_UPDATE_REQUEST      192
#define IDS_SETTINGS_FILE       197

// Menus, accelerators, icons, bitmaps, archives
#define IDR_TRAY_MENU           151
#define IDR_DEFAULTS_ZIP        269
// Public key of signed updates (RCDATA, key text); only in builds given one.
#define IDR_UPDATE_KEY          270
#define IDI_APP                 273
#define IDR_ACCELERATOR         303
#define IDB_POPUP_BACKGROUND    318

// Frame buttons
#define IDC_BTN_CLOSE           1001
#define IDC_BTN_RESTORE         1002
#define IDC_BTN_MINIMIZE        1003
#define IDC_BTN_FULLSCREEN      1004
#define IDC_BTN_BOSSKEY         1005
#define IDC_BTN_SERVER          1007
#define IDC_BTN_MAXIMIZE        1008
#define IDC_BTN_REFRESH         1021
#define IDC_BTN_CLEARCACHE      1030

// Login popup buttons
#define IDC_LOGIN_MINIMIZE      1016
#define IDC_LOGIN_CLOSE         1027

// Commands
#define ID_TRAY_SHOWHIDE        32775
#define ID_TRAY_CLEARCACHE      32776
#define ID_TRAY_EXIT            32777
#define ID_ACCEL_REFRESH        32778

// Version of this build, also used by the version resource. A test build
// of a newer client defines both before including the script.
#ifndef ORV_VERSION_BINARY
#define ORV_VERSION_BINARY      1,0,1,0
#define ORV_VERSION_TEXT        "1.0.1.0"
#endif

// Skinned controls: message box and overlay
#define IDC_MSGBOX_CLOSE                1001
#define IDB_PNG_MENBAN_TEXEL            275
#define IDB_PNG_MENBAN_FRAME1           276
#define IDB_PNG_MENBAN_FRAME2           277
#define IDB_PNG_MENBAN_FRAME3           278
#define IDB_PNG_MENBAN_FRAME4           279
#define IDB_PNG_MSGBOX_BACKGROUND       304
#define IDB_PNG_MSGBOX_CANCEL_LIT       311
#define IDB_PNG_MSGBOX_CANCEL           312
#define IDB_PNG_MSGBOX_OK_LIT           313
#define IDB_PNG_MSGBOX_OK               314
#define IDB_PNG_MSGBOX_CLOSE            316
