; Windows installer of Cratewise Client. Built by the target windows_packages of the cross build:
;   makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=<installed folder> -DOUTFILE=<setup.exe>
;            -DMAKER_URL=<address> installer.nsi
; Installs for the current user by default, with no administrator prompt, into the user's programs folder.
; Started as administrator it offers an installation for every user of the computer (also /AllUsers).
; Only standard dialog pages, so a screen reader reads every one of them.
; A 64-bit installer for the 64-bit program: it sees the same Program Files folder and registry view.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include x64.nsh

!define APP_NAME "Cratewise Client"
!define APP_DIR "CratewiseClient"
!define APP_EXE "cratewise.exe"
!define PUBLISHER "Cratewise Client developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CratewiseClient"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"
InstallDir ""

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT License"

Var IsAdmin          ; 1 when the process runs with administrator rights
Var AllUsers         ; 1 for an installation for every user
Var DirFromCommandLine
Var ModeMe
Var ModeEveryone

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishPageShow
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The program's own six languages; the installer follows the user's Windows language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"
!include "languages.nsh"

!macro DetectAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $IsAdmin 1
    ${Else}
        StrCpy $IsAdmin 0
    ${EndIf}
!macroend

Function UseMode
    ${If} $AllUsers == 1
        SetShellVarContext all
        ${IfThen} $DirFromCommandLine == "" ${|} StrCpy $INSTDIR "$PROGRAMFILES64\${APP_DIR}" ${|}
    ${Else}
        SetShellVarContext current
        ${If} $DirFromCommandLine == ""
            ; The user's own programs folder, where per-user programs belong.
            GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
            ${IfThen} $INSTDIR == "" ${|} StrCpy $INSTDIR "$LOCALAPPDATA\Programs" ${|}
            StrCpy $INSTDIR "$INSTDIR\${APP_DIR}"
        ${EndIf}
    ${EndIf}
    ; An earlier installation of the same kind is updated where it is.
    ${If} $DirFromCommandLine == ""
        SetRegView 64
        ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
        ${IfThen} $0 != "" ${|} StrCpy $INSTDIR $0 ${|}
    ${EndIf}
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "$(Needs64Bit)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    SetRegView 64
    !insertmacro DetectAdmin
    ; /D=folder on the command line has already set INSTDIR.
    StrCpy $DirFromCommandLine $INSTDIR
    StrCpy $AllUsers 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        ${If} $IsAdmin != 1
            MessageBox MB_OK|MB_ICONSTOP "$(AllUsersNeedsAdmin)" /SD IDOK
            SetErrorLevel 740
            Quit
        ${EndIf}
        StrCpy $AllUsers 1
    ${ElseIf} $IsAdmin == 1
        ; An administrator who installed for everyone before gets that choice again.
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
        ${AndIf} $1 == ""
            StrCpy $AllUsers 1
        ${EndIf}
    ${EndIf}
    Call UseMode
FunctionEnd

; Shown only to an administrator: a label and two radio buttons.
Function ModePageShow
    ${If} $IsAdmin != 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "$(ModeQuestion)"
    Pop $0
    ${NSD_CreateRadioButton} 10u 30u -10u 12u "$(ModeMe)"
    Pop $ModeMe
    ${NSD_AddStyle} $ModeMe ${WS_GROUP}
    ${NSD_CreateRadioButton} 10u 46u -10u 12u "$(ModeEveryone)"
    Pop $ModeEveryone
    ${If} $AllUsers == 1
        ${NSD_Check} $ModeEveryone
        ${NSD_SetFocus} $ModeEveryone
    ${Else}
        ${NSD_Check} $ModeMe
        ${NSD_SetFocus} $ModeMe
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModeEveryone $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $AllUsers 1
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    Call UseMode
FunctionEnd

; An installer with administrator rights would start the program with them too, and the program would then run
; as the administrator, not as the signed-in user: such an installer offers no start. The user starts the program
; from the Start menu.
Function FinishPageShow
    ${If} $IsAdmin == 1
        ${NSD_Uncheck} $mui.FinishPage.Run
        ShowWindow $mui.FinishPage.Run ${SW_HIDE}
        EnableWindow $mui.FinishPage.Run 0
        ; The focus goes to the Finish button instead of the hidden box.
        GetDlgItem $0 $HWNDPARENT 1
        SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $0 1
    ${EndIf}
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${STAGE}\${APP_EXE}"
    File "${STAGE}\LICENSE.txt"
    SetOutPath "$INSTDIR\licenses"
    File "${STAGE}\licenses\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "${SHORTCUT}" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0 SW_SHOWNORMAL "" \
        "$(ShortcutDescription)"

    SetRegView 64
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${MAKER_URL}"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
    SetRegView 64
    !insertmacro DetectAdmin
    ; The entry of an installation for every user points at this folder; removing it needs administrator rights.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        ${If} $IsAdmin != 1
            MessageBox MB_OK|MB_ICONSTOP "$(UninstallNeedsAdmin)" /SD IDOK
            SetErrorLevel 740
            Quit
        ${EndIf}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
FunctionEnd

; Removes what the installer put in place. The settings in %APPDATA%\CratewiseClient belong to the user and
; stay, so a later installation finds them again.
Section "Uninstall"
    Delete "${SHORTCUT}"
    Delete "$INSTDIR\${APP_EXE}"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\licenses\*.txt"
    RMDir "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    SetRegView 64
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
