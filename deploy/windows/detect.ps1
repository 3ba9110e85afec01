# Detection script for the firmware upgrade application (Configuration
# Manager and Intune): "installed" (exit 0 with output) only when
# `mubtool check` says that no connected machine needs the package; anything
# else leaves standard output empty so that the install command runs and
# reports its own code. See README.md.
$folder = Join-Path $env:ProgramData 'Veltrin\mubtool'
$tool = Join-Path $folder 'mubtool.exe'
$package = Join-Path $folder 'firmware.mub'
if (-not (Test-Path $tool) -or -not (Test-Path $package)) { exit 0 }
& $tool check $package --port auto *> $null
if ($LASTEXITCODE -eq 0) { Write-Output 'current' }
exit 0
