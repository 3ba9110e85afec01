@echo off
rem The firmware upgrade as the install command of a Configuration Manager
rem or Intune application: mubtool.exe and firmware.mub are copied to a fixed
rem folder (the detection script runs from there), then every connected
rem machine is upgraded. The exit code is mubtool's: see README.md.
setlocal
set "target=%ProgramData%\Veltrin\mubtool"
if not exist "%target%" mkdir "%target%" || exit /b 2
copy /y "%~dp0mubtool.exe" "%target%\mubtool.exe" >nul || exit /b 2
copy /y "%~dp0firmware.mub" "%target%\firmware.mub" >nul || exit /b 2
"%target%\mubtool.exe" upgrade "%target%\firmware.mub" --port auto --skip-current --verify --log "%ProgramData%\Veltrin\mubtool-audit.log"
exit /b %ERRORLEVEL%
