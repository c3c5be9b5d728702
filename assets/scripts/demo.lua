-- The show's stage script, run with DoModal while a show is on: the stage
-- window (stage.lua), whose opening starts the show; the show's windows
-- (board, questions, subtitles) open on it. The show's windows leave some
-- buttons to this script: drop out (from an answer window or the final
-- offer), skip, and back to the main menu. It runs until its layer is
-- popped (the show's end pops it).
ReadFile("scripts/stage.lua")
ReadFile("scripts/stagebuttons.lua")

local depth = GetWindowDepth()
repeat
    local m = WaitForMessage()
    if m ~= nil then
        if m.type == kModalClosed then
            -- Kept for DoModal, which waits for this layer's close.
            gClosedWindows[m.name] = true
        elseif m.type == kButtonPress and gStageButtons[m.name] then
            gStageButtons[m.name]()
        end
    end
until GetWindowDepth() < depth
