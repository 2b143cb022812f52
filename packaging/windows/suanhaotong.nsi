; The Windows setup (安装版) of 算号通: scripts/windows-build makes
; build-windows/suanhaotong-<version>-win64-setup.exe beside the zip (绿色版) with makensis:
;
;   makensis -DVERSION=1.0.0 -DPUBLISHER=云鹊软件 -DSTAGE=<folder> -DICON=<icon.ico> -DOUTFILE=<setup.exe> suanhaotong.nsi
;
; STAGE holds suanhaotong.exe (the installed form, which keeps its draws and finds its settings in
; %LOCALAPPDATA%\算号通 whoever runs it, since Program Files is not the player's to write),
; kerudat.mdb (the empty store, as in the zip) and suanhaotong.ini. It installs for every user into
; %ProgramFiles%\算号通; installing over an older version replaces the program and keeps all that is
; the user's. /S installs and uninstalls silently; the uninstaller then keeps the user's draws.

; A 64-bit setup for a 64-bit program: it also starts where 32-bit programs cannot run at all,
; and 32-bit Windows, which the program does not run on, refuses it by itself.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | PUBLISHER | STAGE | ICON | OUTFILE
    !error "makensis needs -DVERSION, -DPUBLISHER, -DSTAGE, -DICON and -DOUTFILE"
!endif

!define PROGRAM_NAME "算号通"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\suanhaotong"
; Where the program remembers its windows' sizes (Qt's settings in the registry).
!define USER_SETTINGS_KEY "Software\suanhaotong"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

Name "${PROGRAM_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PROGRAM_NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PROGRAM_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PROGRAM_NAME}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PROGRAM_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\suanhaotong.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行${PROGRAM_NAME}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "${PROGRAM_NAME}" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    ; Over an older version these replace its files; the user's store and settings lie elsewhere.
    File "${STAGE}\suanhaotong.exe"
    File "${STAGE}\kerudat.mdb"
    File "${STAGE}\suanhaotong.ini"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PROGRAM_NAME}"
    CreateShortcut "$SMPROGRAMS\${PROGRAM_NAME}\${PROGRAM_NAME}.lnk" "$INSTDIR\suanhaotong.exe" "" "$INSTDIR\suanhaotong.exe" 0
    CreateShortcut "$SMPROGRAMS\${PROGRAM_NAME}\卸载${PROGRAM_NAME}.lnk" "$INSTDIR\uninstall.exe" "" "$INSTDIR\uninstall.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PROGRAM_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\suanhaotong.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "桌面快捷方式" SecDesktop
    CreateShortcut "$DESKTOP\${PROGRAM_NAME}.lnk" "$INSTDIR\suanhaotong.exe" "" "$INSTDIR\suanhaotong.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "${PROGRAM_NAME}程序、空的开奖数据库和开始菜单中的快捷方式。"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个${PROGRAM_NAME}的快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\suanhaotong.exe"
    Delete "$INSTDIR\kerudat.mdb"
    Delete "$INSTDIR\suanhaotong.ini"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PROGRAM_NAME}\${PROGRAM_NAME}.lnk"
    Delete "$SMPROGRAMS\${PROGRAM_NAME}\卸载${PROGRAM_NAME}.lnk"
    RMDir "$SMPROGRAMS\${PROGRAM_NAME}"
    Delete "$DESKTOP\${PROGRAM_NAME}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; The user's draws and remembered window sizes are theirs: kept unless the player says
    ; otherwise, and always kept in silent mode.
    SetShellVarContext current
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "是否同时删除您的开奖数据和窗口设置？$\r$\n$\r$\n$LOCALAPPDATA\${PROGRAM_NAME}$\r$\n$\r$\n选“否”则保留，重新安装后仍可使用。" \
        /SD IDNO IDNO keep
    RMDir /r "$LOCALAPPDATA\${PROGRAM_NAME}"
    DeleteRegKey HKCU "${USER_SETTINGS_KEY}"
keep:
SectionEnd
