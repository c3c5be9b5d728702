-- The game's main script, run once the display is up. The main menu
-- (scripts/mainmenu.lua) stays at the bottom of the screens; on the first
-- start, with no player yet, the player choice opens over it. Its buttons:
-- a new show or the saved one (the loading screen, then the stage's
-- script scripts/demo.lua, whose end comes back to the menu), the player
-- choice, the options, a tour of the studio, the honours class and quit.
-- A copy that can save nothing (another copy keeps the players) says so
-- once, when its menu first comes up.
--
-- The studio tour: the classmates and the host idle, the announcer opens
-- the show, and each key glides the camera to the next of the show's shots
-- while the cast waves or claps and the host says a line of the show, with
-- subtitles; Escape comes back to the menu.

-- The shots in turn, the last back to where the camera started, each with
-- what the classmates (0 to 4) and the host (255) do meanwhile and the
-- voice-over row the host says.
local kHost = 255
local kShots = {
    { shot = "intro", classmates = "SitWave", line = 211 },
    { shot = "board", line = 258 },
    { shot = "final", classmates = "SitClap", host = "Clap", line = 242 },
    { shot = false, line = 266 },
}
local kOpening = { 107, 265 }
local kEscape = "raw:" .. string.char(27)
local studioLoaded = false

local function LoadSet()
    if not studioLoaded then
        LoadStudio("mesh/set/Set.xml")
        LoadCast()
        studioLoaded = true
    end
end

-- The loading screen (pushed as "loading_window") loads the studio and the
-- cast, then runs the stage's script, which plays the show; the show's end
-- pops the layers from "loading_window" up.
local function VisitStudio()
    LoadSet()
    StudioTour(true)
    PushModal("stage")
    ReadFile("scripts/stage.lua")
    StartIdleAnimations()
    for _, line in ipairs(kOpening) do
        PlayVoiceOver(line)
    end
    local shot = 0
    while true do
        local m = WaitForMessage()
        if m ~= nil and m.type == kButtonPress and m.name == "btn_skipVO" then
            SkipVO()
        elseif m ~= nil and m.type == kPressAnyKey and m.name ~= "mouse:up" then
            if m.name == kEscape then
                break
            end
            shot = shot % #kShots + 1
            local step = kShots[shot]
            if step.shot then
                CameraShot(step.shot, 1000)
            else
                CameraReturn(1000)
            end
            if step.classmates then
                for who = 0, 4 do
                    PlayCastAnimation(who, step.classmates)
                end
            end
            if step.host then
                PlayCastAnimation(kHost, step.host)
            end
            -- The line now playing stops; the host goes on to the next.
            SkipVO()
            PlayVoiceOver(step.line)
        end
    end
    SkipVO()
    StopIdleAnimations()
    PopModal("stage")
    StudioTour(false)
end

-- After each action: the welcome (a renamed player), and the honours
-- switch, shown to players who earned the class and on when they engaged it.
local function UpdateMenu()
    SetWelcomeName()
    local available = HonorsAvail()
    EnableWindow("btn_Honors", available)
    SetButtonToggleState("btn_Honors", available and HonorsEngaged())
end

-- A player to play as: the current one, or one chosen (or made) now.
local function HavePlayer()
    return GetNumUsers() > 0 or DoModal("scripts/chooseplayer.lua") == "play"
end

-- Tells the player something (scripts/notice.lua): a title and a message,
-- both string-table keys.
local function Notice(title, message)
    gNoticeTitle, gNotice = title, message
    DoModal("scripts/notice.lua")
    gNoticeTitle, gNotice = nil, nil
end

-- The loading screen (pushed as "loading_window") loads the studio and the
-- cast, then runs the stage's script, which plays the show; the show's end
-- pops the layers from "loading_window" up and refreshes the menu. A
-- continue request must follow the menu's last refresh.
local function PlayShow(resume)
    if not HavePlayer() then
        return
    end
    SetContinue(resume)
    StopMusic()
    PushModal("loading_window")
    ReadFile("scripts/loading.lua")
    local depth = GetWindowDepth()
    repeat
        WaitForMessage()
    until GetWindowDepth() < depth
    studioLoaded = true
    -- A show that cannot be played ends as it starts; the menu says why.
    local refused = TakeShowRefusal()
    if refused ~= "" then
        Notice("SHOW_CANNOT_START", refused)
    end
end

local function ChoosePlayer()
    if DoModal("scripts/chooseplayer.lua") == "play" then
        PlayShow(false)
    end
end

local function Options()
    local w = PushModal("options menu")
    ReadFile("scripts/options.lua")
    DoFitToChildren()
    WaitForCloseMessage(w)
end

local function Honors()
    local on = GetButtonToggleState("btn_Honors")
    SetHonors(on)
    if on then
        PlayHonorsVO()
    end
end

local function Quit()
    StopMusic()
    PostMessage(CreateNamedMessage(kQuitNow, "quit"))
end

local kActions = {
    btn_NewGame = function() PlayShow(false) end,
    btn_ContinueGame = function() PlayShow(true) end,
    btn_Players = ChoosePlayer,
    btn_Options = Options,
    btn_Studio = VisitStudio,
    btn_Honors = Honors,
    btn_Quit = Quit,
}

return function()
    PushModal("main menu")
    -- The menu leads to everything: a menu script that is missing or fails
    -- ends this script, and the game says why (dofile passes the error on,
    -- where ReadFile would log it and go on without a menu).
    dofile("assets/scripts/mainmenu.lua")
    DoFitToChildren()
    UpdateMenu()
    -- A copy beside another on the same players keeps nothing played in
    -- it: the player hears it before playing.
    if not CanSave() then
        Notice("COPY_CANNOT_SAVE_TITLE", "COPY_CANNOT_SAVE")
    end
    if GetNumUsers() == 0 then
        ChoosePlayer()
        UpdateMenu()
    end
    while true do
        local m = WaitForMessage()
        local action = m ~= nil and m.type == kButtonPress and kActions[m.name]
        if action then
            action()
            UpdateMenu()
        end
    end
end
