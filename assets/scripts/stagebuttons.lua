-- What the stage script does with the buttons the show's windows leave to
-- it (read by demo.lua): drop out, from an answer window or the final
-- offer; skip the voice-over; back to the main menu.
gStageButtons = {
    btn_DropOut = function()
        -- At the final offer its buttons go first, then the offer itself.
        if TurnOffButtons then
            TurnOffButtons()
            DestroyWindow("final_offer")
        end
        DropOut()
    end,
    btn_skipVO = function() SkipVO() end,
    btn_mainmenu = function() ExitNextFrame() end,
}
