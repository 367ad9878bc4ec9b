// Resource and command identifiers, shared by Pellaro.rc and the C++ code.
#pragma once

#define IDI_APP 1
#define IDI_HEADER 2
#define IDI_LIST_STARTUP 101
#define IDI_LIST_REGISTRY 102
#define IDI_BTN_WHITE 111
#define IDI_BTN_BLACK 112
#define IDI_BTN_REMOVE 113
#define IDI_BTN_RUN 114
#define IDB_ABOUT_BANNER 130

#define IDD_SETTINGS 300
#define IDD_WARNING 301
#define IDD_EDITOR 302
#define IDD_ABOUT 303
#define IDD_REMOVED 304

#define IDR_MAINMENU 200
#define IDR_ACCELERATORS 201
#define IDR_TRAYMENU 202
#define IDR_LISTMENU 203

// Commands: menu items, accelerators, buttons and the context menu share them.
#define IDM_QUIT 1001
#define IDM_WHITELIST 1002
#define IDM_BLACKLIST 1003
#define IDM_REFRESH 1004
#define IDM_EXPORT 1005
#define IDM_EXPORT_TEXT 1006
#define IDM_EXPORT_CSV 1007
#define IDM_SETTINGS 1008
#define IDM_OPENLOG 1009
#define IDM_CHECKUPDATE 1010
#define IDM_BUGREPORT 1011
#define IDM_CHANGELOG 1012
#define IDM_ABOUT 1013
#define IDM_SHOW 1014
#define IDM_SEARCH 1015
#define IDM_REMOVED 1016

#define IDC_WHITE_BTN 2001
#define IDC_BLACK_BTN 2002
#define IDC_REMOVE_BTN 2003
#define IDC_RUN_BTN 2004
#define IDC_LST 2010
#define IDC_STATUS 2011
#define IDC_ACTIONS_GRP 2012
#define IDC_TOP_TITLE 2013
#define IDC_TOP_LINE 2014
#define IDC_TOP_PICTURE 2015

// Settings dialog; "Save" is IDOK, "Cancel" IDCANCEL.
#define IDC_STARTUP_CHK 3001
#define IDC_DISLDBACK_CHK 3002

// New-entry warning dialog.
#define IDC_TYPE_TXT 3101
#define IDC_NAME_TXT 3102
#define IDC_CMD_TXT 3103
#define IDC_WARN_WHITE_BTN 3104
#define IDC_WARN_BLACK_BTN 3105
#define IDC_WARN_REMOVE_BTN 3106

// List editor; "Close" is IDCANCEL.
#define IDC_EDITOR_LST 3201
#define IDC_EDITOR_REMOVE_BTN 3202
#define IDC_EDITOR_CLEAR_BTN 3203

// About dialog; "Ok" is IDOK.
#define IDC_ABOUT_BANNER 3301
#define IDC_ABOUT_APPNAME_LBL 3302
#define IDC_ABOUT_VERSION_LBL 3303
#define IDC_ABOUT_EMAIL_BTN 3304
#define IDC_ABOUT_WEB_BTN 3305
#define IDC_ABOUT_FORUM_BTN 3306
#define IDC_ABOUT_ALL_GRP 3307
#define IDC_ABOUT_APP_GRP 3308
#define IDC_ABOUT_MAKER_GRP 3309

// Removed Entries; "Close" is IDCANCEL.
#define IDC_REMOVED_LST 3401
#define IDC_REMOVED_RESTORE_BTN 3402
#define IDC_REMOVED_DELETE_BTN 3403

// Captions set from code, in the string table.
#define IDS_MSG_MESSAGE 500
#define IDS_MSG_WARNING 501
#define IDS_MSG_ERROR 502
#define IDS_MSG_QUESTION 503
#define IDS_MSG_INFORMATION 504
#define IDS_BTN_WHITE 510
#define IDS_BTN_BLACK 511
#define IDS_BTN_REMOVE 512
#define IDS_BTN_RUN 513
#define IDS_COL_LOCATION 520
#define IDS_COL_NAME 521
#define IDS_COL_COMMAND 522
#define IDS_TAGLINE 530
#define IDS_COL_TIME 523
#define IDS_COL_REASON 524
