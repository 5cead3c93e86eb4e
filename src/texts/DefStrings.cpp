#include "texts/DefStrings.h"

namespace eapack {

// English defaults. Kept in ascending order of id: lookups search it by halving.
const TDefString kDefStrings[kDefStringCount] = {
    {txtNext, false, "Next"},
    {txtPrev, false, "Prev"},
    {txtCancel, false, "&Cancel"},
    {txtClickNext, false, "When you are ready to continue with the installation, click Next."},
    {txtInfoTitle, false, "Information"},
    {txtInfoSubtitle, false, "Please read this important information before continuing."},
    {txtLicenseIntro, false,
     "Please read the following License Agreement carefully. You have to agree with this agreement if you "
     "want to install this program in your computer."},
    {txtLicenseTitle, false, "License Agreement"},
    {txtLicenseSubtitle, false, "Please read this License Agreement before continuing."},
    {txtAccept, false, "I accept the agreement"},
    {txtDecline, false, "I do not accept the agreement"},
    {txtFolderIntro, false,
     "Please put a checkmark before a MetaTrader installation where you want to install the expert to. You "
     "can also manually add a MetaTrader folder that is not listed here by clicking the button below."},
    {txtAddFolder, false, "Add a MetaTrader folder"},
    {txtDestTitle, false, "Select Destination Folder"},
    {txtDestSubtitle, false, "Please specify where the wizard should put the program files."},
    {txtReadyIntro, false,
     "Please review these information below. Click on Prev button if you want to make a correction. When you "
     "are ready to continue, click Next button."},
    {txtReadyTitle, false, "Ready to Install"},
    {txtReadySubtitle, false, "We have all the information needed to install the program."},
    {txtProgressStatus, false, "Installation progress ...."},
    {txtProgressTitle, false, "Installation in Progress"},
    {txtProgressSubtitle, false, "Please wait while the wizard is copying the files to your computer."},
    {txtFinishIntro, false, "When you are ready to continue, click Next."},
    {txtNewsTitle, false, "What's New"},
    {txtNewsSubtitle, false, "These lines below contain information about changes since the last version."},
    {txtFinishTitle, false, "Installation Complete"},
    {txtRunAfter, false, "Run this MetaTrader application after install."},
    {txtTerminalRunning, false,
     "The wizard detect a MetaTrader program currently running.|Please close the program and then click OK "
     "to continue."},
    {txtFinish, false, "Finish"},
    {txtNoTerminal, false,
     "We cannot find any MetaTrader folder in this computer.|We add a default folder so you can continue "
     "with the installation,|and install MetaTrader later."},
    {txtSelectTerminal, false, "Select MetaTrader Folder"},
    {txtProgramName, false, "Program Name"},
    {txtBuild, false, "Build"},
    {txtRelease, false, "Release"},
    {txtTargetFolders, false, "Target Folder(s)"},
    {txtProgramFolder, false, "Program Folder"},
    {txtStartMenuFolder, false, "Start Menu Folder"},
    {txtCannotRun, false,
     "Cannot execute the installer. If you run it from a network drive,|please copy it to a local folder "
     "first and retry from there."},
    {txtInstall, false, "Install"},
    {txtWelcome, false, "Welcome to the %1 Installation Wizard"},
    {txtWelcomeBody, true,
     "This will install %1 on your computer. Please close all MetaTrader applications before you continue "
     "with the installation.<br><br>Click Next to continue with the installation, or click Cancel to exit."},
    {txtFinishBody, false,
     "The wizard has finished installing %1 to your computer. You can now launch the MetaTrader application "
     "to see %1 in action."},
    {txtDamaged, false, "The installer is damaged or incomplete. Please download it again."},
    {txtUninstall, false, "Uninstall"},
    {txtUnWelcome, false, "Welcome to the %1 Uninstallation Wizard"},
    {txtUnWelcomeBody, true,
     "This will uninstall %1 from your computer. Please close all MetaTrader applications before you "
     "continue with the uninstallation. <br><br>Click Next to continue with the uninstallation, or click "
     "Cancel to exit."},
    {txtUnFinishTitle, false, "Uninstallation Complete"},
    {txtUnFinishBody, false,
     "The wizard has finished uninstalling %1 from your computer. You can re-install the program anytime "
     "using the installer we provided.||Click Finish to continue."},
    {txtUnProgressTitle, false, "Uninstallation in Progress"},
    {txtUnProgressSubtitle, false, "Please wait while the wizard is removing files from your computer."},
    {txtUnProgressStatus, false, "Uninstallation progress ..."},
    {txtUnFolderLeft, false, "Unable to uninstall. Please delete folder \"%1\" manually."},
    {txtLogCopy, false, "Copying file %1 ..."},
    {txtLogShortcut, false, "Creating shortcut %1 ..."},
    {txtLogCreateUninstaller, false, "Creating unistaller ..."},
    {txtLogRegisterUninstaller, false, "Registering unistaller ..."},
    {txtLogExecute, false, "Executing %1 ..."},
    {txtLogExecuteMissing, false, "WARNING: Unable to execute \"%1\". File doesn't exist ..."},
    {txtLogOverwriteFailed, false, "WARNING: Unable to overwrite %1 ..."},
    {txtLogSkipNewer, false, "Skipping %1, found newer version at %2 ..."},
    {txtLogOverrideSettings, false, "Overriding MetaTrader settings in %1 ..."},
    {txtLogDone, false, "Done."},
    {txtLogDelete, false, "Delete file %1 ..."},
    {txtLogDeleteFailed, false, "WARNING: Unable to delete file %1 ..."},
    {txtLogRemoveFolder, false, "Remove folder %1 ..."},
    {txtLogUnregister, false, "Unregistering uninstaller ..."},
    {txtLogUnDone, false, "Done."},
};

} // namespace eapack
