#ifndef EAPACK_UI_RESOURCES_H
#define EAPACK_UI_RESOURCES_H
// Resource ids of the user interface's pictures and of the program's icon. Plain defines: the resource
// compiler reads this file too.

// The program's icon (src/wizard/Installer.rc); the main window shows it when the program carries it.
#define EAPACK_IDI_APP 1
// 32-bit bitmaps with alpha (src/ui/Ui.rc), drawn by TImage.
#define EAPACK_IDB_HEADER 201
#define EAPACK_IDB_ADD_FOLDER 202
#define EAPACK_IDB_HEADER_2X 203
#define EAPACK_IDB_ADD_FOLDER_2X 204

#endif
